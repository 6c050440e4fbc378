/* What a console does to the game on Ctrl+C, for the walk under wine:
 *   wineconsole console_break.exe PROGRAM REPORT
 * In a console (wineconsole gives it one), starts PROGRAM from the current
 * folder as a shell starts a window program, which then takes the shell's
 * console for its own (the game does); waits for its window (named
 * Quovix), presses Ctrl+C in the console (every process on it gets the
 * event; this one ignores it) and writes "status N" with the program's exit
 * status to the file REPORT. When a step fails, REPORT says which and the
 * status is 2. (Wine sends a console no Ctrl+Break and keeps Ctrl+C from a
 * process group of its own, so the whole console gets Ctrl+C.) */
#include <stdio.h>
#include <windows.h>

static FILE *report = NULL;

static int failed(const char *what)
{
    fprintf(report, "console_break: %s (error %lu)\n", what, (unsigned long)GetLastError());
    fclose(report);
    return 2;
}

int main(int argc, char **argv)
{
    if (argc != 3 || (report = fopen(argv[2], "w")) == NULL) {
        fprintf(stderr, "usage: console_break PROGRAM REPORT\n");
        return 2;
    }
    STARTUPINFOA start;
    ZeroMemory(&start, sizeof start);
    start.cb = sizeof start;
    PROCESS_INFORMATION game;
    if (!CreateProcessA(argv[1], NULL, NULL, NULL, FALSE, 0, NULL, NULL, &start, &game))
        return failed("the program could not be started");
    int shown = 0;
    for (int i = 0; i < 300 && !shown; i++) {
        if (WaitForSingleObject(game.hProcess, 100) == WAIT_OBJECT_0)
            return failed("the program ended before it showed its window");
        shown = FindWindowA(NULL, "Quovix") != NULL;
    }
    if (!shown)
        return failed("no window named Quovix");
    SetConsoleCtrlHandler(NULL, TRUE);
    if (!GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0))
        return failed("Ctrl+C could not be sent");
    if (WaitForSingleObject(game.hProcess, 10000) != WAIT_OBJECT_0)
        return failed("the program did not end within 10 s of Ctrl+C");
    DWORD status = 0;
    GetExitCodeProcess(game.hProcess, &status);
    fprintf(report, "status %lu\n", (unsigned long)status);
    fclose(report);
    return 0;
}
