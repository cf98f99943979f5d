/* Compiled code that reaches its routines only through pointers: an array of structures with
   function and text pointers, a switch compiled to a jump table, and calls through a register. */
__sfr __at 0x50 port;

struct action {
  const char *label;
  void (*run)(unsigned char);
  unsigned char argument;
};

static void light_on(unsigned char level) { port = level | 0x80; }
static void light_off(unsigned char level) { port = level & 0x7f; }
static void blink(unsigned char times) {
  while (times--) port ^= 1;
}

static const struct action actions[] = {
    {"light on", light_on, 7}, {"light off", light_off, 0}, {"blink", blink, 5}};

static unsigned char classify(unsigned char key) {
  switch (key) {
    case 0: return 'n';
    case 1: return 'o';
    case 2: return 't';
    case 3: return 'h';
    case 4: return 'f';
    case 5: return 'v';
    case 6: return 's';
    case 7: return 'e';
    default: return '?';
  }
}

static void (*chosen)(unsigned char);

void main(void) {
  for (;;) {
    unsigned char key = port;
    const struct action *action = &actions[key % 3];
    chosen = action->run;
    chosen(classify(key & 7) + action->argument);
    port = action->label[0];
  }
}
