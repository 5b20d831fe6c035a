#pragma once

// A test of the started program's MDI frame and client: the program made
// in a private world of its own (see ProgramEnvironment) and its main
// window created, for the commands that reach the frame or the client.

#include "app/shell/CALYRAApp.h"
#include "app/shell/MDIClient.h"
#include "app/shell/MDIFrame.h"
#include "tests/app/shell/ShellTestSupport.h"
#include "tests/docview/core/TestRecordings.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace shelltest {

class MDIProgramTest : public ::testing::Test {
protected:
    // `world` names the test's scratch folder.
    explicit MDIProgramTest(const std::string& world) : environment(world) {}

    void SetUp() override {
        docviewtest::EnsureQtApp();
        app = std::make_unique<CALYRAApp>(Arguments());
        app->InitInstance();
        frame = dynamic_cast<TCALYRAMDIFrame*>(app->GetMainWindow());
        client = dynamic_cast<CALYRAMDIClient*>(frame->GetClientWindow());
        ASSERT_NE(client, nullptr);
    }

    ProgramEnvironment environment;
    std::unique_ptr<CALYRAApp> app;
    TCALYRAMDIFrame* frame = nullptr;
    CALYRAMDIClient* client = nullptr;
};

} // namespace shelltest
