// The hub's data folder: made private to its user, with the teacher's key kept in it so that
// a restarted hub gives the same teacher's page.
#pragma once
#include <filesystem>
#include <string>

// $XDG_STATE_HOME/deterrence-hub, or ~/.local/state/deterrence-hub.
std::filesystem::path DefaultDataFolder();
// Makes the folder (mode 0700) where missing; throws std::runtime_error when it cannot.
void PrepareDataFolder(const std::filesystem::path& folder);
// The key in folder/teacher-key (mode 0600), made with 256 random bits the first time.
std::string TeacherKey(const std::filesystem::path& folder);
