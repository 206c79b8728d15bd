/*
 * Maps each Pelk_Login result to its message string id; any code not listed gets the unreachable
 * message.
 */
#include "relay/login/login_failure.h"

#include "pelk/pelk.h"

int RelayLoginFailureString(LONG error) {
  switch (error) {
    case PELK_LOGIN_OK: return 0;
    case PELK_LOGIN_REFUSED: return kStringRelayRefused;
    case PELK_LOGIN_LOCKED_OUT: return kStringRelayLockedOut;
    case PELK_LOGIN_BUSY: return kStringRelayBusy;
    case PELK_LOGIN_KEY_CHANGED: return kStringRelayKeyChanged;
    default: return kStringRelayUnreachable;
  }
}
