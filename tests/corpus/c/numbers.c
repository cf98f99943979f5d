/* Measurements turned into reports: long and floating-point arithmetic, tables and texts. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <math.h>

/* printer is the I/O port at 0x30; each store to it writes one character there. */
__sfr __at 0x30 printer;

/* The library's printf and puts emit through putchar, so every report character becomes one write
   to the printer port. */
int putchar(int c) {
  printer = c;
  return c;
}

static const unsigned short crc_table[16] = {
    0x0000, 0x1081, 0x2102, 0x3183, 0x4204, 0x5285, 0x6306, 0x7387,
    0x8408, 0x9489, 0xa50a, 0xb58b, 0xc60c, 0xd68d, 0xe70e, 0xf78f};

static const unsigned char sine_quarter[17] = {0,   25,  50,  74,  98,  120, 142, 162, 180,
                                               197, 212, 225, 236, 244, 250, 254, 255};

static const char *const month_names[12] = {"January", "February", "March",     "April",
                                            "May",     "June",     "July",      "August",
                                            "September", "October", "November", "December"};

static const char *const messages[] = {
    "Calibration complete, all channels within tolerance.",
    "Warning: channel drift exceeds two percent of full scale.",
    "Error: sensor did not answer; check the cable and the power supply.",
    "Report follows. Values are averages over the last sixty seconds.",
};

/* Each byte is folded in as two four-bit halves, the low one first, each with one lookup in the
   16-entry table; the value starts at 0xffff and is returned as it stands. */
static unsigned short crc16(const unsigned char *data, unsigned length) {
  unsigned short crc = 0xffff;
  while (length--) {
    crc = (crc >> 4) ^ crc_table[(crc ^ *data) & 15];
    crc = (crc >> 4) ^ crc_table[(crc ^ (*data++ >> 4)) & 15];
  }
  return crc;
}

/* Bits 4 and 5 choose the quarter and bits 0 to 3 the step, so higher bits are ignored; quarters 1
   and 3 read the table backwards and quarters 2 and 3 negate. Angle 20 is quarter 1, step 4,
   giving sine_quarter[12]; angle 50 is quarter 3, step 2, giving -sine_quarter[14]. */
static int table_sine(unsigned char angle) {
  unsigned char quarter = angle >> 4 & 3, step = angle & 15;
  switch (quarter) {
    case 0: return sine_quarter[step];
    case 1: return sine_quarter[16 - step];
    case 2: return -sine_quarter[step];
    default: return -sine_quarter[16 - step];
  }
}

/* The product is formed before dividing, so it must fit in a long; the quotient truncates toward
   zero: 12345 gives 9945 and -678 gives -546. */
static long scale(long raw, long numerator, long denominator) { return raw * numerator / denominator; }

/* Builds the root bit by bit from the largest power of four not above value: isqrt(100) starts at
   bit 64, keeps 64 and 4, and returns 10. */
static unsigned long isqrt(unsigned long value) {
  unsigned long root = 0, bit = 1UL << 30;
  while (bit > value) bit >>= 2;
  while (bit) {
    if (value >= root + bit) {
      value -= root + bit;
      root = (root >> 1) + bit;
    } else {
      root >>= 1;
    }
    bit >>= 2;
  }
  return root;
}

/* Both parts are truncated, not rounded, so 9.945 prints as 9.94; the fraction's sign is dropped
   so no minus appears after the point. */
static void print_float(float value) {
  long whole = (long)value;
  int hundredths = (int)((value - (float)whole) * 100.0f);
  if (hundredths < 0) hundredths = -hundredths;
  printf("%ld.%02d", whole, hundredths);
}

void main(void) {
  static const unsigned char block[] = "The quick brown fox jumps over the lazy dog";
  long readings[6] = {12345, -678, 99999, 31415, -27182, 100};
  float total = 0.0f;
  puts(messages[3]);
  for (int channel = 0; channel < 6; ++channel) {
    long scaled = scale(readings[channel], 3300, 4096);
    float volts = (float)scaled / 1000.0f;
    total += volts * volts;
    /* channel * 2 picks every second month name, indices 0 to 10. */
    printf("%s channel %d: %ld mV, ", month_names[channel * 2], channel, scaled);
    print_float(volts);
    printf(" V, root %lu\n", isqrt(labs(readings[channel])));
  }
  printf("rms ");
  print_float(sqrtf(total / 6.0f));
  printf("\nsin(1.2) = ");
  print_float(sinf(1.2f));
  /* sizeof block - 1 keeps the string's closing NUL out of the checksum. */
  printf("\ncrc %04x, table sine %d %d\n", crc16(block, sizeof block - 1), table_sine(20), table_sine(50));
  /* 99999 % 1000 is 999, and 99999 / 7 is 14285, whose remainder by 13 is 11. */
  printf("%u %u\n", (unsigned)(readings[2] % 1000), (unsigned)(readings[2] / 7 % 13));
  /* readings[1] is -678, so message 1 is printed. */
  puts(messages[readings[1] < 0 ? 1 : 0]);
}
