// A test that changes the machine's network, or that needs a network adapter
// besides the loopback, runs in a network namespace of its own: the test
// starts its own binary again, for itself alone, in a new namespace that
// holds the loopback (up) and one adapter of its own with an IPv4 address,
// and takes the result of that run as its own. What the run makes in its
// network goes with the namespace when the run ends, also after a crash or a
// time-out; the machine's network is never touched.
//
//   TEST(Suite, Name) {
//     if (!InOwnNetwork()) return;  // the outer run: judged by the inner one
//     ...                           // here, inside the namespace
//   }
//
// Making a namespace needs root, or user namespaces that the system allows;
// where neither is there the test skips and says why. The inner run has the
// environment of the outer one (the sanitizers' options included).
#pragma once

namespace ownnet {

// The adapter of the namespace (one end of a veth pair whose other end,
// "<adapter>p", stays in the namespace too; it has a hardware address) and
// its IPv4 address.
constexpr char kAdapter[] = "vt0";
constexpr char kAddress[] = "198.18.0.1";

}  // namespace ownnet

// True inside the namespace. False in the outer run, which has then run the
// test inside and recorded its outcome (passed, failed with the inner run's
// output, or skipped with the reason).
bool InOwnNetwork();
