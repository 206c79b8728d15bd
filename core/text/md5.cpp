/*
 * Computes MD5 digests. Md5Init sets up an Md5Context, and Md5Update feeds bytes through its
 * 64-byte buffer, handing every full block to Transform. Md5Final pads, appends the bit count,
 * writes the 16-byte digest and zeroes the context, which then needs Md5Init again. Md5UpperHex
 * and Md5LowerHex run that sequence once and print the digest as 32 hex characters.
 */
#include "core/text/md5.h"

#include <cstdio>
#include <cstring>

namespace {

// Per-round shift amounts.
constexpr int S11 = 7, S12 = 12, S13 = 17, S14 = 22;
constexpr int S21 = 5, S22 = 9, S23 = 14, S24 = 20;
constexpr int S31 = 4, S32 = 11, S33 = 16, S34 = 23;
constexpr int S41 = 6, S42 = 10, S43 = 15, S44 = 21;

inline uint32_t F(uint32_t x, uint32_t y, uint32_t z) { return (x & y) | (~x & z); }
inline uint32_t G(uint32_t x, uint32_t y, uint32_t z) { return (x & z) | (y & ~z); }
inline uint32_t H(uint32_t x, uint32_t y, uint32_t z) { return x ^ y ^ z; }
inline uint32_t I(uint32_t x, uint32_t y, uint32_t z) { return y ^ (x | ~z); }
// This holds only for n in 1..31, where neither shift reaches 32; every shift amount used here
// lies between 4 and 23.
inline uint32_t RotateLeft(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// Adds the round function of the other three words, the message word and the step constant to a,
// rotates by s, then adds b. Callers rotate which variable plays a, so successive steps update
// different words.
template <uint32_t (*Fn)(uint32_t, uint32_t, uint32_t)>
inline void Step(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, int s, uint32_t t) {
  a = b + RotateLeft(a + Fn(b, c, d) + x + t, s);
}

// Writes 32-bit words as bytes, least significant byte first; length is a byte count taken in
// steps of 4.
void Encode(unsigned char* out, const uint32_t* in, unsigned length) {
  for (unsigned i = 0, j = 0; j < length; ++i, j += 4) {
    out[j] = static_cast<unsigned char>(in[i] & 0xFF);
    out[j + 1] = static_cast<unsigned char>((in[i] >> 8) & 0xFF);
    out[j + 2] = static_cast<unsigned char>((in[i] >> 16) & 0xFF);
    out[j + 3] = static_cast<unsigned char>((in[i] >> 24) & 0xFF);
  }
}

void Decode(uint32_t* out, const unsigned char* in, unsigned length) {
  for (unsigned i = 0, j = 0; j < length; ++i, j += 4) {
    out[i] = static_cast<uint32_t>(in[j]) | (static_cast<uint32_t>(in[j + 1]) << 8) |
             (static_cast<uint32_t>(in[j + 2]) << 16) | (static_cast<uint32_t>(in[j + 3]) << 24);
  }
}

// Mixes one 64-byte block into the four-word state: four rounds of 16 steps, each round with its
// own function and order of message words, and the result added to the starting state.
void Transform(uint32_t state[4], const unsigned char block[64]) {
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
  uint32_t x[16];
  Decode(x, block, 64);

  // Round 1
  Step<F>(a, b, c, d, x[0], S11, 0xd76aa478);
  Step<F>(d, a, b, c, x[1], S12, 0xe8c7b756);
  Step<F>(c, d, a, b, x[2], S13, 0x242070db);
  Step<F>(b, c, d, a, x[3], S14, 0xc1bdceee);
  Step<F>(a, b, c, d, x[4], S11, 0xf57c0faf);
  Step<F>(d, a, b, c, x[5], S12, 0x4787c62a);
  Step<F>(c, d, a, b, x[6], S13, 0xa8304613);
  Step<F>(b, c, d, a, x[7], S14, 0xfd469501);
  Step<F>(a, b, c, d, x[8], S11, 0x698098d8);
  Step<F>(d, a, b, c, x[9], S12, 0x8b44f7af);
  Step<F>(c, d, a, b, x[10], S13, 0xffff5bb1);
  Step<F>(b, c, d, a, x[11], S14, 0x895cd7be);
  Step<F>(a, b, c, d, x[12], S11, 0x6b901122);
  Step<F>(d, a, b, c, x[13], S12, 0xfd987193);
  Step<F>(c, d, a, b, x[14], S13, 0xa679438e);
  Step<F>(b, c, d, a, x[15], S14, 0x49b40821);

  // Round 2
  Step<G>(a, b, c, d, x[1], S21, 0xf61e2562);
  Step<G>(d, a, b, c, x[6], S22, 0xc040b340);
  Step<G>(c, d, a, b, x[11], S23, 0x265e5a51);
  Step<G>(b, c, d, a, x[0], S24, 0xe9b6c7aa);
  Step<G>(a, b, c, d, x[5], S21, 0xd62f105d);
  Step<G>(d, a, b, c, x[10], S22, 0x02441453);
  Step<G>(c, d, a, b, x[15], S23, 0xd8a1e681);
  Step<G>(b, c, d, a, x[4], S24, 0xe7d3fbc8);
  Step<G>(a, b, c, d, x[9], S21, 0x21e1cde6);
  Step<G>(d, a, b, c, x[14], S22, 0xc33707d6);
  Step<G>(c, d, a, b, x[3], S23, 0xf4d50d87);
  Step<G>(b, c, d, a, x[8], S24, 0x455a14ed);
  Step<G>(a, b, c, d, x[13], S21, 0xa9e3e905);
  Step<G>(d, a, b, c, x[2], S22, 0xfcefa3f8);
  Step<G>(c, d, a, b, x[7], S23, 0x676f02d9);
  Step<G>(b, c, d, a, x[12], S24, 0x8d2a4c8a);

  // Round 3
  Step<H>(a, b, c, d, x[5], S31, 0xfffa3942);
  Step<H>(d, a, b, c, x[8], S32, 0x8771f681);
  Step<H>(c, d, a, b, x[11], S33, 0x6d9d6122);
  Step<H>(b, c, d, a, x[14], S34, 0xfde5380c);
  Step<H>(a, b, c, d, x[1], S31, 0xa4beea44);
  Step<H>(d, a, b, c, x[4], S32, 0x4bdecfa9);
  Step<H>(c, d, a, b, x[7], S33, 0xf6bb4b60);
  Step<H>(b, c, d, a, x[10], S34, 0xbebfbc70);
  Step<H>(a, b, c, d, x[13], S31, 0x289b7ec6);
  Step<H>(d, a, b, c, x[0], S32, 0xeaa127fa);
  Step<H>(c, d, a, b, x[3], S33, 0xd4ef3085);
  Step<H>(b, c, d, a, x[6], S34, 0x04881d05);
  Step<H>(a, b, c, d, x[9], S31, 0xd9d4d039);
  Step<H>(d, a, b, c, x[12], S32, 0xe6db99e5);
  Step<H>(c, d, a, b, x[15], S33, 0x1fa27cf8);
  Step<H>(b, c, d, a, x[2], S34, 0xc4ac5665);

  // Round 4
  Step<I>(a, b, c, d, x[0], S41, 0xf4292244);
  Step<I>(d, a, b, c, x[7], S42, 0x432aff97);
  Step<I>(c, d, a, b, x[14], S43, 0xab9423a7);
  Step<I>(b, c, d, a, x[5], S44, 0xfc93a039);
  Step<I>(a, b, c, d, x[12], S41, 0x655b59c3);
  Step<I>(d, a, b, c, x[3], S42, 0x8f0ccc92);
  Step<I>(c, d, a, b, x[10], S43, 0xffeff47d);
  Step<I>(b, c, d, a, x[1], S44, 0x85845dd1);
  Step<I>(a, b, c, d, x[8], S41, 0x6fa87e4f);
  Step<I>(d, a, b, c, x[15], S42, 0xfe2ce6e0);
  Step<I>(c, d, a, b, x[6], S43, 0xa3014314);
  Step<I>(b, c, d, a, x[13], S44, 0x4e0811a1);
  Step<I>(a, b, c, d, x[4], S41, 0xf7537e82);
  Step<I>(d, a, b, c, x[11], S42, 0xbd3af235);
  Step<I>(c, d, a, b, x[2], S43, 0x2ad7d2bb);
  Step<I>(b, c, d, a, x[9], S44, 0xeb86d391);

  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
  // Clears the decoded message words from the stack; explicit_bzero is not dropped as a dead
  // store.
  explicit_bzero(x, sizeof x);
}

// snprintf with room 3 writes two hex digits and a zero at out + 2i, and the next byte's digits
// overwrite that zero, so out needs 33 bytes.
void DigestToHex(const unsigned char digest[16], char* out, const char* byteFormat) {
  for (int i = 0; i < 16; ++i) snprintf(out + 2 * i, 3, byteFormat, digest[i]);
  out[32] = '\0';
}

}  // namespace

void Md5Init(Md5Context* context) {
  context->count[0] = context->count[1] = 0;
  context->state[0] = 0x67452301;
  context->state[1] = 0xefcdab89;
  context->state[2] = 0x98badcfe;
  context->state[3] = 0x10325476;
}

void Md5Update(Md5Context* context, const unsigned char* input, unsigned length) {
  // count holds the total length in bits across two words, low first; index is the number of bytes
  // already waiting in the buffer, 0 to 63.
  unsigned index = (context->count[0] >> 3) & 0x3F;
  const uint32_t bits = static_cast<uint32_t>(length) << 3;
  context->count[0] += bits;
  // When the low word wraps round, the carry goes into the high word; the next line adds the bits
  // of length * 8 beyond 32 bits.
  if (context->count[0] < bits) context->count[1]++;
  context->count[1] += static_cast<uint32_t>(length) >> 29;

  // Example with 10 bytes buffered and length 100: 54 bytes fill the buffer and go through
  // Transform. No further 64-byte block fits, because 54 + 63 is not below 100. The last 46 bytes
  // wait in the buffer from offset 0.
  const unsigned partLength = 64 - index;
  unsigned i = 0;
  if (length >= partLength) {
    memcpy(&context->buffer[index], input, partLength);
    Transform(context->state, context->buffer);
    for (i = partLength; i + 63 < length; i += 64) Transform(context->state, &input[i]);
    index = 0;
  }
  if (length > i) memcpy(&context->buffer[index], &input[i], length - i);
}

void Md5Final(unsigned char digest[16], Md5Context* context) {
  static const unsigned char kPadding[64] = {0x80};
  unsigned char bits[8];
  // The bit count is taken before padding, because the padding's own Md5Update calls raise count.
  Encode(bits, context->count, 8);
  // Pad to 56 bytes modulo 64, then append the bit count.
  const unsigned index = (context->count[0] >> 3) & 0x3F;
  // Padding makes the buffered length end at 56 of 64, leaving room for the 8 count bytes. Index
  // 10 gets 46 bytes; index 60 gets 60 bytes, reaching 120, which is 56 in the next block.
  const unsigned padLength = index < 56 ? 56 - index : 120 - index;
  Md5Update(context, kPadding, padLength);
  Md5Update(context, bits, 8);
  Encode(digest, context->state, 16);
  explicit_bzero(context, sizeof *context);
}

// out needs room for 33 characters; text must be zero-terminated, since strlen gives the length.
void Md5UpperHex(const char* text, char* out) {
  Md5Context context;
  Md5Init(&context);
  Md5Update(&context, reinterpret_cast<const unsigned char*>(text), static_cast<unsigned>(strlen(text)));
  unsigned char digest[16];
  Md5Final(digest, &context);
  DigestToHex(digest, out, "%02X");
}

// Hashes length bytes of data, which may include zeros; the return value is always 0.
int Md5LowerHex(const unsigned char* data, char* out, unsigned length) {
  Md5Context context;
  Md5Init(&context);
  Md5Update(&context, data, length);
  unsigned char digest[16];
  Md5Final(digest, &context);
  DigestToHex(digest, out, "%02x");
  return 0;
}
