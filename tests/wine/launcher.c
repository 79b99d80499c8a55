/* Starts a program with a raw command line, byte for byte.
 *
 * `wine prog.exe args` rebuilds the command line from an argv and so rewrites
 * quotes; this launcher reads the exact line from the file named by its one
 * argument and hands it to CreateProcessA unchanged. The child shares the
 * launcher's standard handles, so its output passes straight through, and its
 * exit code becomes the launcher's. A failure of the launcher itself is a line
 * starting "launcher:" on standard error and exit code 250. */
#include <stdio.h>
#include <stdlib.h>
#include <windows.h>

static const UINT kLauncherFailed = 250;

/* Reports a failure of the launcher and ends it. */
static void fail(const char* what) {
  fprintf(stderr, "launcher: %s (error %lu)\n", what, (unsigned long)GetLastError());
  ExitProcess(kLauncherFailed);
}

/* The whole content of the file at path, NUL-terminated. */
static char* readWholeFile(const char* path) {
  HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
  if (file == INVALID_HANDLE_VALUE) fail("cannot open the command line file");
  DWORD size = GetFileSize(file, NULL);
  char* text = malloc(size + 1);
  DWORD got = 0;
  if (!text || !ReadFile(file, text, size, &got, NULL) || got != size) fail("cannot read the command line file");
  CloseHandle(file);
  text[size] = '\0';
  return text;
}

int main(int argc, char** argv) {
  if (argc != 2) fail("usage: launcher <file holding the raw command line>");
  char* commandLine = readWholeFile(argv[1]);

  STARTUPINFOA startup;
  ZeroMemory(&startup, sizeof startup);
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION child;
  if (!CreateProcessA(NULL, commandLine, NULL, NULL, TRUE, 0, NULL, NULL, &startup, &child)) {
    fail("cannot start the program");
  }
  WaitForSingleObject(child.hProcess, INFINITE);
  DWORD code = kLauncherFailed;
  if (!GetExitCodeProcess(child.hProcess, &code)) fail("cannot read the exit code");
  ExitProcess(code);
}
