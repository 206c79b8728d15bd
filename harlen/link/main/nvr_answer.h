// What became of one request that the NVR answers: taken, refused (an answer
// with a status other than 0), not answered in time (or the connection went),
// or not sent at all.
#pragma once

enum class NvrAnswer { kTaken, kRefused, kUnanswered, kUnsent };
