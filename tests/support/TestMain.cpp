// main() of every test executable: the tests run with a configuration folder of their own.

#include "tests/support/TestConfigFolder.h"

#include <gtest/gtest.h>

int main(int argc, char **argv) {
    testing::InitGoogleTest(&argc, argv);
    const TestConfigFolder config;
    return RUN_ALL_TESTS();
}
