/*
 * Names a folder under the system's temporary directory by a random number and the running test's
 * name, and passes it to sessions as their root. Nothing here creates it.
 */
#pragma once
// A scratch folder for one test's sandbox, removed with it.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "monkey/session.h"

namespace voxar::monkey::testing {

class ScratchPlace {
  public:
    ScratchPlace()
        : root_(std::filesystem::temp_directory_path() /
                ("voxar-monkey-test-" + std::to_string(std::random_device{}()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name())) {}
    ~ScratchPlace() {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    // A copy would remove the folder while the other object still used it.
    ScratchPlace(const ScratchPlace&) = delete;
    ScratchPlace& operator=(const ScratchPlace&) = delete;

    SessionPlace place() const { return {root_, VOXAR_DEMO_DIR, {}, nullptr, {}}; }
    const std::filesystem::path& root() const { return root_; }

  private:
    std::filesystem::path root_;
};

}  // namespace voxar::monkey::testing
