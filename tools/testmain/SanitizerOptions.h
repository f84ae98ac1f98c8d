// The sanitizer settings of a program built with the sanitizers, so that it fails the same way however it is
// started: every test executable and the program itself include this header in the file that holds main().
#pragma once

extern "C" {
const char* __asan_default_options()
{
    return "detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=0";
}
const char* __ubsan_default_options()
{
    return "halt_on_error=1:print_stacktrace=1";
}
const char* __lsan_default_options()
{
    return "print_suppressions=0";
}
// One-time allocations of the system libraries under the toolkit; a leak of ours still fails the run.
const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig\n"
           "leak:libglib-2.0\n"
           "leak:libgobject-2.0\n"
           "leak:libgio-2.0\n"
           "leak:libgtk-3\n"
           "leak:libgdk-3\n"
           "leak:libgdk_pixbuf\n"
           "leak:libpango\n"
           "leak:libcairo\n"
           "leak:libharfbuzz\n"
           "leak:libfreetype\n"
           "leak:libX11\n"
           "leak:libxcb\n"
           "leak:libatk\n"
           "leak:libdbus\n"
           "leak:libepoxy\n"
           "leak:libpixman\n";
}
}
