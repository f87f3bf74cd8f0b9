#pragma once
// The managers that live for the whole run, each on its own object kept across
// scene loads: the back-end client, the server clock, ads, the save manager, the
// global hub, pets, shields, the free-stuff chain and the top bar. The first
// scene calls this; a manager that already exists is not made again.
namespace game {

void CreatePersistentManagers();

}  // namespace game
