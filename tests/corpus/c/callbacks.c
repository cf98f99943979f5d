/* An event loop that dispatches through function pointers kept in variables and arrays. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Each read of timer_ticks reads port 0x21 again, so every round of the loop in main sees a new
   value. */
__sfr __at 0x20 terminal;
__sfr __at 0x21 timer_ticks;

int putchar(int c) {
  terminal = c;
  return c;
}

typedef void (*event_handler)(unsigned char argument);
typedef int (*compare_function)(const void *, const void *);
typedef unsigned (*reducer)(unsigned total, unsigned value);

enum event { EV_TICK, EV_KEY, EV_SORT, EV_REDUCE, EV_QUIT, EV_COUNT };

static event_handler handlers[EV_COUNT];
static void (*idle_hook)(void);
static unsigned char running = 1;
static unsigned samples[12] = {907, 12, 4410, 73, 3, 1024, 555, 60000, 9, 81, 777, 100};

static int ascending(const void *left, const void *right) {
  unsigned a = *(const unsigned *)left, b = *(const unsigned *)right;
  /* Yields -1, 0 or 1 rather than a - b, which for unsigned values such as 3 and 60000 would wrap. */
  return a < b ? -1 : a > b;
}

static int descending(const void *left, const void *right) { return ascending(right, left); }

static int by_last_digit(const void *left, const void *right) {
  /* The difference lies in -9..9: for 907 and 12 it is 7 - 2 = 5, so 907 sorts after 12. */
  return (int)(*(const unsigned *)left % 10) - (int)(*(const unsigned *)right % 10);
}

static const compare_function orders[] = {ascending, descending, by_last_digit};
static const char *const order_names[] = {"ascending", "descending", "last digit"};

static unsigned add(unsigned total, unsigned value) { return total + value; }
static unsigned largest(unsigned total, unsigned value) { return value > total ? value : total; }
static unsigned mix(unsigned total, unsigned value) { return (total << 3) ^ (total >> 5) ^ value; }

static unsigned reduce(reducer step, unsigned start) {
  /* Folds step over all 12 samples in their current order, which on_sort may have changed; only
     mix depends on that order. */
  for (unsigned char index = 0; index < 12; ++index) start = step(start, samples[index]);
  return start;
}

static void on_tick(unsigned char ticks) { printf("tick %u\n", ticks); }

static void on_key(unsigned char key) {
  printf("key %c\n", key);
  if (key == 'q') running = 0;
}

static void on_sort(unsigned char order) {
  /* Keeps the index within orders and order_names: an argument of 4 picks descending. */
  order %= 3;
  qsort(samples, 12, sizeof samples[0], orders[order]);
  printf("sorted %s:", order_names[order]);
  for (unsigned char index = 0; index < 12; ++index) printf(" %u", samples[index]);
  putchar('\n');
}

static void on_reduce(unsigned char which) {
  static const reducer reducers[] = {add, largest, mix};
  printf("reduced %u\n", reduce(reducers[which % 3], 0));
}

static void on_quit(unsigned char unused) {
  (void)unused;
  running = 0;
}

static void blink(void) { terminal = 7; }
static void quiet(void) {}

static void install(enum event kind, event_handler handler) { handlers[kind] = handler; }

static void dispatch(enum event kind, unsigned char argument) {
  /* The null test covers any kind that install never filled. */
  event_handler handler = handlers[kind];
  if (handler) handler(argument);
}

void main(void) {
  unsigned char round = 0;
  install(EV_TICK, on_tick);
  install(EV_KEY, on_key);
  install(EV_SORT, on_sort);
  install(EV_REDUCE, on_reduce);
  install(EV_QUIT, on_quit);
  /* The hook is chosen once, from the low bit of the first read. */
  idle_hook = timer_ticks & 1 ? blink : quiet;
  while (running) {
    unsigned char ticks = timer_ticks;
    /* Five kinds, so ticks 12 gives EV_SORT; round is the argument and wraps after 255, and on_key
       stops the loop when it is 'q'. */
    dispatch((enum event)(ticks % EV_COUNT), round++);
    idle_hook();
  }
}
