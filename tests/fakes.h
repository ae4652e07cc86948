#pragma once
// Scripted stand-ins for the dialogs, the clock and the event pump.
#include "follower/platform.h"
#include "texts/messages.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace disctrace::testing {

// Answers dialogs from a script and records what was asked, in the words
// the window would show.
class ScriptedDialogs : public Dialogs {
public:
    std::deque<Answer> answers;      // for message boxes; Ok when empty
    std::deque<std::string> inputs;  // for input boxes; "" when empty
    std::vector<std::string> messages;
    std::vector<Buttons> buttons;
    std::vector<std::string> prompts;
    std::vector<std::string> defaultAnswers; // of each input box, as it offered it
    std::function<void()> onMessage; // runs while a message box is "open"
    std::function<void()> onInput;   // runs while an input box is "open"
    std::deque<std::string> fileNames; // for file dialogs; cancelled when empty
    std::vector<std::string> fileDialogs; // the suggested path of each
    std::vector<std::string> fileFilters; // and its filter
    // Each progress box shown: its text, its total and the last step it was
    // told of; the box is cancelled when that reaches cancelAt.
    struct Progress {
        std::string text;
        std::int64_t total = 0;
        std::int64_t done = -1;
    };
    std::vector<Progress> progressBoxes;
    std::int64_t cancelAt = -1;
    std::function<void()> onProgress; // runs each time a box advances

    Answer message(const Message& said, Buttons b) override
    {
        messages.push_back(messageString(said));
        buttons.push_back(b);
        if (onMessage)
            onMessage();
        if (answers.empty())
            return b == Buttons::Ok ? Answer::Ok : Answer::Cancel;
        const Answer a = answers.front();
        answers.pop_front();
        return a;
    }
    std::string input(const Prompt& prompt, const std::string& defaultAnswer) override
    {
        prompts.push_back(promptString(prompt));
        defaultAnswers.push_back(defaultAnswer);
        if (onInput)
            onInput();
        if (inputs.empty())
            return {};
        std::string s = inputs.front();
        inputs.pop_front();
        return s;
    }
    std::unique_ptr<ProgressBox> progress(const std::string& text, std::int64_t total) override
    {
        struct Box : ProgressBox {
            ScriptedDialogs& dialogs;
            std::size_t index;
            Box(ScriptedDialogs& d, std::size_t i) : dialogs(d), index(i) {}
            bool advance(std::int64_t done) override
            {
                dialogs.progressBoxes[index].done = done;
                if (dialogs.onProgress)
                    dialogs.onProgress();
                return dialogs.cancelAt < 0 || done < dialogs.cancelAt;
            }
        };
        progressBoxes.push_back({text, total});
        return std::make_unique<Box>(*this, progressBoxes.size() - 1);
    }
    std::string saveFileName(const std::string&, const std::string& suggestedPath, const std::string& filter,
                             const std::string&) override
    {
        fileDialogs.push_back(suggestedPath);
        fileFilters.push_back(filter);
        if (fileNames.empty())
            return {};
        std::string s = fileNames.front();
        fileNames.pop_front();
        return s;
    }
};

// Nobody to ask: every box answers Ok, every input box is cancelled.
class SilentDialogs : public Dialogs {
public:
    Answer message(const Message&, Buttons) override { return Answer::Ok; }
    std::string input(const Prompt&, const std::string&) override { return {}; }
};

// Time that moves only when told to.
class FakeClock : public Clock {
public:
    double midnightSeconds = 3600;
    std::int64_t ms = 0;
    double secondsSinceMidnight() override { return midnightSeconds + double(ms) / 1000.0; }
    std::int64_t tickMs() override { return ms; }
};

// Each pass of a pause advances the fake clock by stepMs and runs onEvents.
class FakePump : public EventPump {
public:
    explicit FakePump(FakeClock& clock) : clock_(clock) {}
    std::int64_t stepMs = 100;
    int passes = 0;
    std::function<void(int pass)> onEvents;
    // The looks for the stop key of a run without pauses; they take no time.
    int stopLooks = 0;
    std::function<void(int look)> onStopLook;
    void processEvents(std::int64_t) override
    {
        ++passes;
        clock_.ms += stepMs;
        if (onEvents)
            onEvents(passes);
    }
    void processStopKey() override
    {
        ++stopLooks;
        if (onStopLook)
            onStopLook(stopLooks);
    }

private:
    FakeClock& clock_;
};

} // namespace disctrace::testing
