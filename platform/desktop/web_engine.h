// Start-up of the embedded browser (the device web pages and the web
// configuration pages), before the QApplication exists.
#pragma once

// Sets what the browser engine needs on this machine; call it once, first
// thing in main(), before the QApplication is made and before any thread
// starts (it changes the process environment).
void PrepareWebEngine();

// Where a program makes a web page. In the address-sanitizer build a program
// not marked for the web engine (vemo_web_engine_program in
// cmake/VemoTargets.cmake) ends here, saying so: there the engine's entry in
// the leak suppressions would hide leaks of our code that the engine calls,
// and the engine's own sized deletes would end it anyway.
void CheckWebEngineMarked();
