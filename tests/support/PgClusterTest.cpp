// The tests' own PostgreSQL: a socket in its temporary folder and no network,
// a fresh database for each caller.
#include <gtest/gtest.h>

#include "platform/hosted/PgConnection.h"
#include "support/PgCluster.h"

namespace {

TEST(PgClusterTest, ListensOnlyOnItsOwnSocketAndGivesFreshDatabases) {
    ZQ_PG_DATABASE(first);
    ZQ_PG_DATABASE(second);
    EXPECT_NE(first, second);
    platform::pg::Connection a(first), b(second);
    EXPECT_EQ(a.Run("SHOW listen_addresses").Text(0, 0), "");
    std::string error;
    auto* cluster = testsupport::PgCluster::Shared(error);
    ASSERT_NE(cluster, nullptr);
    EXPECT_EQ(a.Run("SHOW unix_socket_directories").Text(0, 0), cluster->Folder().string());
    a.Exec("CREATE TABLE t(x INTEGER)");
    EXPECT_THROW(b.Run("SELECT x FROM t"), platform::pg::PgError);
}

}  // namespace
