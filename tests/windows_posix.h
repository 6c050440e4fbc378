// The few POSIX calls the tests make, for their Windows build: the
// environment's unsetenv, scratch folders and files, and the status system() gives.
// (A process ended by a signal does not exist on Windows: its status is
// its exit code.)
#ifndef QUOVIX_WINDOWS_POSIX_H
#define QUOVIX_WINDOWS_POSIX_H
#ifdef _WIN32

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <direct.h>
#include <fcntl.h>
#include <io.h>

// (setenv is the game's own, src/windows.cpp.)
inline int unsetenv(const char *name)
{
    return _putenv_s(name, "");
}

inline char *mkdtemp(char *pattern)
{
    if (_mktemp_s(pattern, strlen(pattern) + 1) != 0 || _mkdir(pattern) != 0)
        return nullptr;
    return pattern;
}

// A name ending in XXXXXX and then `suffix_length` characters, made and
// opened.
inline int mkstemps(char *pattern, int suffix_length)
{
    const size_t length = strlen(pattern);
    char suffix[64];
    snprintf(suffix, sizeof suffix, "%s", pattern + length - suffix_length);
    pattern[length - suffix_length] = '\0';
    if (_mktemp_s(pattern, length - suffix_length + 1) != 0)
        return -1;
    strcat(pattern, suffix);
    return _open(pattern, _O_RDWR | _O_CREAT | _O_EXCL | _O_BINARY, 0600);
}

#ifndef WIFEXITED
#define WIFEXITED(status) 1
#define WEXITSTATUS(status) (status)
#define WIFSIGNALED(status) 0
#define WTERMSIG(status) 0
#endif

#endif
#endif
