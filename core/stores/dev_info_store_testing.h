// Test hooks of the device list store. The program never calls these.
#pragma once

// Off: "DevInfo.xml" is always parsed whole into a document and read from it,
// never read straight from its text (on by default).
void SetDevInfoQuickReadForTest(bool on);

// How many loads read the file straight from its text.
int DevInfoQuickReadsForTest();
