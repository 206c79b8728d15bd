// What the program says when a relay login fails: one message per cause,
// each naming the server (its "%s").
#pragma once

#include "platform/win_types.h"

constexpr int kStringRelayKeyChanged = 44001;   // "The key of the relay server %s has changed ..."
constexpr int kStringRelayRefused = 44002;      // "The relay server %s refuses the user name or password."
constexpr int kStringRelayUnreachable = 44003;  // "The relay server %s cannot be reached."
constexpr int kStringRelayLockedOut = 44004;    // "... locked this user out after too many failed logins ..."
constexpr int kStringRelayBusy = 44005;         // "The relay server %s has too many logins at the moment ..."

// The string of a Pelk_Login failure (PELK_LOGIN_*); 0 for PELK_LOGIN_OK.
int RelayLoginFailureString(LONG error);
