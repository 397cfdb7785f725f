#pragma once
// The peers a test of an area's logic talks to: the fake service, the shipped English texts,
// scripted dialogs and a recording desktop. A fixture derives from this, makes its own world (an
// install, a Git world) first and drops it last.
#include "tests/support/FakeService.h"
#include "tests/support/RecordingDesktop.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/ShippedEnglish.h"

#include <memory>

class LogicPeers {
protected:
    // False when the service does not listen or the texts did not load.
    [[nodiscard]] bool makePeers()
    {
        api_ = std::make_unique<FakeService>();
        english_ = std::make_unique<ShippedEnglish>();
        dialogs_ = std::make_unique<InstalledDialogs>();
        desktop_ = std::make_unique<RecordingDesktop>();
        return api_->isListening() && english_->loaded();
    }
    void dropPeers()
    {
        desktop_.reset();
        dialogs_.reset();
        english_.reset();
        api_.reset();
    }

    std::unique_ptr<FakeService> api_;
    std::unique_ptr<ShippedEnglish> english_;
    std::unique_ptr<InstalledDialogs> dialogs_;
    std::unique_ptr<RecordingDesktop> desktop_;
};
