// The kind of the running test, as its label says it (cmake/VemoTargets.cmake):
// "road" for a test that starts the program itself (on a virtual display, as
// the second instance of a relay pair, through the demo script), "quick" for
// the others. The kind follows the test's name; a helper that starts the
// program checks that the test calling it is labelled road, so that the
// quick tests (the address sanitizer's run at every landing) stay quick.
#pragma once

#include <string>

// Whether `testName` ("Suite.Test", with its parameter's part) is a road
// test's name: the label's patterns, separated by ':', '*' any text.
bool IsRoadTestName(const std::string& testName);

// Fails the running test unless it is a road test, saying that it `does`
// what a road test does; outside a test (a benchmark), nothing.
void ExpectRoadTest(const char* does);
