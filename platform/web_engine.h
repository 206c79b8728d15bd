// Start-up of the embedded browser (the device web pages and the web
// configuration pages), before the QApplication exists.
#pragma once

// Sets what the browser engine needs on this machine; call it once, first
// thing in main(), before the QApplication is made and before any thread
// starts (it changes the process environment).
void PrepareWebEngine();
