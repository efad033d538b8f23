// heldjobs.h — the assembled program with its long jobs held in their work while a test watches
// the tick, and the progress window's cancel as a click runs it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Browser.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Window.H>

#include "common/errormessage.h"
#include "common/errorpost.h"
#include "common/languagetext.h"
#include "common/textnumbers.h"
#include "common/uithread.h"
#include "database/allmoduledata.h"
#include "database/moduleflags.h"
#include "kivelements/uicallqueue.h"
#include "platform/filesystemsteps.h"
#include "tests/ui/assembledprogram.h"
#include "ui/mainwindow.h"
#include "ui/services/longjob.h"
#include "ui/services/messages.h"

inline constexpr int kJobSegment = 5;

// Holds a worker until the test opens it; a hold never opened ends after 10 s, so a failing
// test cannot hang.
class JobGate {
public:
    void Hold()
    {
        std::unique_lock lock(mutex_);
        reached_ = true;
        changed_.wait_for(lock, std::chrono::seconds(10), [this] { return open_; });
    }
    void Open()
    {
        const std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    bool Reached()
    {
        const std::lock_guard lock(mutex_);
        return reached_;
    }
    // Ready to hold the next worker.
    void Close()
    {
        const std::lock_guard lock(mutex_);
        reached_ = false;
        open_ = false;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool reached_ = false;
    bool open_ = false;
};

// A worker's save waits at the gate when it opens its file: a job held in its work, with the
// model mutex free.
class HeldJobWrites : public FileSystemSteps {
public:
    explicit HeldJobWrites(JobGate& gate) : gate_(gate), previous_(SetFileSystemSteps(this)) {}
    ~HeldJobWrites() override { SetFileSystemSteps(previous_); }
    int OpenForWrite(const std::string& path, bool create, unsigned mode) override
    {
        if (!IsUserInterfaceThread())
            gate_.Hold();
        return FileSystemSteps::OpenForWrite(path, create, mode);
    }

private:
    JobGate& gate_;
    FileSystemSteps* previous_;
};

class HeldJobs : public AssembledProgram {
protected:
    // A test that stopped early lets its held worker go before the program goes.
    void TearDown() override
    {
        gate.Open();
        AbandonLongJob();
        writes.reset();
        SetLongJobStartGate(nullptr);
        AssembledProgram::TearDown();
    }
    // Named modules enough that the export's buffer fills long before the last one.
    void AddProject()
    {
        AllModuleData& model = LiveModel();
        model.CreateSegment(kJobSegment, 0);
        auto lock = model.Lock();
        for (int id = kFirstModuleId; id < kFirstModuleId + 200; ++id) {
            ModuleData* module = model.CreateModuleUnlocked(kJobSegment, id);
            module->identity.hardwareType = 11;
            module->identity.firmwareDate = 0x160101;
            module->flags |= ModuleFlag::kIdentityDecoded;
            module->SetName("Light " + std::to_string(id));
        }
    }
    // Lets the loop run until the condition holds; false after 10 s without.
    static bool PumpUntil(const std::function<bool()>& done)
    {
        for (int i = 0; i < 500 && !done(); ++i) {
            Fl::wait(0.02);
            RunQueuedUiCalls();
        }
        return done();
    }
    // A message posted now reaches the messages tab at the next tick; each check posts a text of
    // its own, as the tab shows a repeated message once.
    bool TickRuns()
    {
        const int before = window->messages->List()->size();
        PostErrorMessageWithText(kSevere, kInternalCategory, 25, "tick check " + std::to_string(++tickChecks_), 0);
        return PumpUntil([&] { return window->messages->List()->size() > before; });
    }
    // The progress window's cancel button, as a click runs it.
    static void ClickCancel()
    {
        Fl_Window* progress = LongJobWindow();
        ASSERT_NE(progress, nullptr);
        for (int i = 0; i < progress->children(); ++i)
            if (auto* button = dynamic_cast<Fl_Button*>(progress->child(i));
                button != nullptr && button->label() == LangText(Text::kCancel)) {
                button->do_callback();
                return;
            }
        FAIL() << "no cancel button";
    }

    JobGate gate;
    std::unique_ptr<HeldJobWrites> writes;

private:
    int tickChecks_ = 0;
};

