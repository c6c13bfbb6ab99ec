// Sanitizer settings for the test programs that start the web engine; each
// such program adds this file to its sources.
//
// The engine's Chromium, built without the sanitizers, frees some objects
// through a pointer of another size and keeps some allocations until exit.
// Neither is this project's code: these programs alone let them pass.
extern "C" const char* __asan_default_options()
{
    return "new_delete_type_mismatch=0";
}

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libQt6WebEngineCore.so\nleak:libfontconfig.so\n";
}
