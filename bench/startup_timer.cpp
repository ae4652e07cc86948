// Times a program's start-up as the user sees it: from its start to the
// X map event of its first top-level window. Each run is asked to close
// as a window manager's close button asks (WM_DELETE_WINDOW), killed if it
// has not ended a few seconds later. Prints the fastest and the median run
// in milliseconds and the window's size.
//
// Given a second program after "--", runs the two in turn, run by run, so
// that both meet the machine as it is at the time, and prints the ratios of
// the first's fastest and median runs to the second's.
//
// Usage: disctrace_startup_timer RUNS PROGRAM [ARGS...] [-- PROGRAM [ARGS...]]
//        (uses $DISPLAY)
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

bool ended(pid_t child, int waitMs)
{
    for (int waited = 0; waited < waitMs; waited += 10) {
        if (waitpid(child, nullptr, WNOHANG) == child)
            return true;
        usleep(10000);
    }
    return false;
}

void askToClose(Display* display, Window window)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

// One program's runs: its command line, the times of its runs and the
// size of its window.
struct Timed {
    std::vector<char*> command; // ends in a null pointer, for execvp
    std::vector<double> times;
    int width = 0;
    int height = 0;

    double fastest() const { return sorted().front(); }
    double median() const { return sorted()[times.size() / 2]; }
    std::vector<double> sorted() const
    {
        std::vector<double> all = times;
        std::sort(all.begin(), all.end());
        return all;
    }
};

void timeOneRun(Display* display, Window root, Timed& program)
{
    XSync(display, True); // nothing of an earlier run
    const Clock::time_point start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execvp(program.command[0], program.command.data());
        _exit(127);
    }
    Window mapped = 0;
    while (!mapped) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify && !event.xmap.override_redirect && event.xmap.event == root)
            mapped = event.xmap.window;
    }
    program.times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, mapped, &attributes)) {
        program.width = attributes.width;
        program.height = attributes.height;
    }
    askToClose(display, mapped);
    if (!ended(child, 5000)) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<Timed> programs(1);
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0 && programs.size() == 1) {
            programs.emplace_back();
            continue;
        }
        programs.back().command.push_back(argv[i]);
    }
    if (argc < 3 || std::any_of(programs.begin(), programs.end(), [](const Timed& p) { return p.command.empty(); })) {
        std::fprintf(stderr, "usage: %s RUNS PROGRAM [ARGS...] [-- PROGRAM [ARGS...]]\n", argv[0]);
        return 2;
    }
    for (Timed& program : programs)
        program.command.push_back(nullptr);
    const int runs = std::max(1, std::atoi(argv[1]));
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "%s: cannot open the display\n", argv[0]);
        return 1;
    }
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    for (int run = 0; run < runs; ++run)
        for (Timed& program : programs)
            timeOneRun(display, root, program);
    for (const Timed& program : programs)
        std::printf("%s: min %.1f ms, median %.1f ms over %d runs, window %d x %d\n", program.command[0],
                    program.fastest(), program.median(), runs, program.width, program.height);
    if (programs.size() == 2)
        std::printf("ratio: min %.2f, median %.2f\n", programs[0].fastest() / programs[1].fastest(),
                    programs[0].median() / programs[1].median());
    XCloseDisplay(display);
    return 0;
}
