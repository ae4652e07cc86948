// Times a program's start-up as the user sees it: from its start to the
// X map event of its first top-level window. Each run is asked to close
// as a window manager's close button asks (WM_DELETE_WINDOW), killed if it
// has not ended a few seconds later. Prints the fastest and the median run
// in milliseconds and the window's size.
//
// Usage: disctrace_startup_timer RUNS PROGRAM [ARGS...]   (uses $DISPLAY)
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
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

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s RUNS PROGRAM [ARGS...]\n", argv[0]);
        return 2;
    }
    const int runs = std::max(1, std::atoi(argv[1]));
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "%s: cannot open the display\n", argv[0]);
        return 1;
    }
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    std::vector<double> times;
    int width = 0, height = 0;
    for (int run = 0; run < runs; ++run) {
        XSync(display, True); // nothing of an earlier run
        const Clock::time_point start = Clock::now();
        const pid_t child = fork();
        if (child == 0) {
            execvp(argv[2], argv + 2);
            _exit(127);
        }
        Window mapped = 0;
        while (!mapped) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && !event.xmap.override_redirect && event.xmap.event == root)
                mapped = event.xmap.window;
        }
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, mapped, &attributes)) {
            width = attributes.width;
            height = attributes.height;
        }
        askToClose(display, mapped);
        if (!ended(child, 5000)) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
    }
    std::vector<double> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    std::printf("%s: min %.1f ms, median %.1f ms over %d runs, window %d x %d\n", argv[2], sorted.front(),
                sorted[sorted.size() / 2], runs, width, height);
    XCloseDisplay(display);
    return 0;
}
