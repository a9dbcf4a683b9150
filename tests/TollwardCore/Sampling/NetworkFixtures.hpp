#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace tollward::testing {

// Captured output of the network tools, from tests/fixtures/network.
inline std::string networkFixture(const std::string& name) {
    const std::string path = std::string(TOLLWARD_TEST_FIXTURES) + "/network/" + name;
    std::ifstream file(path, std::ios::binary);
    EXPECT_TRUE(file.good()) << "missing fixture " << path;
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

}  // namespace tollward::testing
