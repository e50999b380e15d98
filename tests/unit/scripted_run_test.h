// Runs of the plug-in the test is linked with through the test host, in this process: a small document
// rendered with a descriptor (or none), and the parameter words the run leaves.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "host/host.h"
#include "shell/dispatch.h"
#include "shell/records.h"

namespace qf::test {

class ScriptedRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        host::UseEntryPoint(host, DispatchSelector);
        host.document = host::MakeDocument(4, 3, 3, 8);
    }
    void TearDown() override { host::ClosePlugin(host); }
    std::vector<int32_t> Run(std::optional<host::Descriptor> d) {
        host.inputDescriptor = std::move(d);
        EXPECT_EQ(host::RunFilter(host).result, 0);
        const std::vector<uint8_t> block = host::ParameterBlock(host);
        std::vector<int32_t> words(kParameterWords);
        std::memcpy(words.data(), block.data(), words.size() * sizeof(int32_t));
        return words;
    }
    host::Host host;
};

}  // namespace qf::test
