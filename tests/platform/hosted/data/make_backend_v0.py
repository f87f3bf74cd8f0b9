#!/usr/bin/env python3
# Writes backend-v0.db: a back-end database of the first schema (user_version 0),
# as the first releases left it, for the upgrade test. Run from this folder:
#   python3 make_backend_v0.py
import hashlib, os, sqlite3

here = os.path.dirname(os.path.abspath(__file__))
# The first schema, as the store keeps it for its upgrade.
source = open(os.path.join(here, "../../../../platform/hosted/BackendStore.cpp")).read()
start = source.index('const char* kSchemaV0 = R"(') + len('const char* kSchemaV0 = R"(')
SCHEMA = source[start:source.index(')";', start)]
path = os.path.join(here, "backend-v0.db")
if os.path.exists(path):
    os.remove(path)
db = sqlite3.connect(path)
db.execute("PRAGMA page_size=512")
db.executescript(SCHEMA)

def digest(text):  # libsodium's crypto_generichash, 32 bytes, no key
    return hashlib.blake2b(text.encode(), digest_size=32).digest()

# Two names that the first schema told apart by ASCII case only, and a third.
accounts = [(1, "ana@example.com", "Ñandú"), (2, "bo@example.com", "ñandú"), (3, "cy@example.com", "Cy")]
for id, email, name in accounts:
    key = "".join(c.lower() if "A" <= c <= "Z" else c for c in name)
    db.execute("INSERT INTO accounts VALUES(?, ?, ?, 'not-a-hash', ?, ?, 1700000000000)",
               (id, "%032x" % id, email, name, key))
    token = ("%02d" % id) * 32
    db.execute("INSERT INTO sessions VALUES(?, ?, 4102444800000)", (digest(token), id))
for account, value in [(1, 700), (2, 900), (3, 800)]:
    db.execute("INSERT INTO stats VALUES(?, 'level_classic_1', 0, ?, 1700000000000)", (account, value))
db.execute("INSERT INTO files VALUES(1, 'SaveCloud.dat', ?, 1700000000000)", (b'{"saved":true}',))
db.execute("INSERT INTO login_failures VALUES(?, 0, 0, 4102444800000)", (digest("cy@example.com"),))
db.commit()
db.execute("VACUUM")
db.close()
