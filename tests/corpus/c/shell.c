/* A monitor's command interpreter: a table of {name, handler, help} entries looked up by name. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <ctype.h>

/* Status bit 1 means the data port can take a character; bit 0 means a key is waiting. */
__sfr __at 0x98 console_data;
__sfr __at 0x99 console_status;

/* Busy-waits with no timeout until the console takes a character, so output stalls while it is not
   ready. */
int putchar(int c) {
  while (!(console_status & 0x02)) {
  }
  console_data = c;
  return c;
}

/* Blocks until status bit 0 is set, then returns the byte on the data port. */
static int read_key(void) {
  while (!(console_status & 0x01)) {
  }
  return console_data;
}

/* The store that dump and fill act on; their addresses are masked to 0..255. */
static unsigned char memory[256];

typedef void (*handler_t)(int argc, char **argv);

struct command {
  const char *name;
  handler_t run;
  const char *help;
};

/* Arguments are hex; strtoul stops at the first non-hex character, and text with no leading hex
   digit gives 0. */
static unsigned parse_number(const char *text) { return (unsigned)strtoul(text, 0, 16); }

/* Declared ahead because the command table names cmd_help while cmd_help walks the table. */
static void cmd_help(int argc, char **argv);

/* Rows of 16, 64 bytes by default; the printed address is not masked but the memory index wraps,
   so "dump f8 20" labels its second row 0108 while showing memory[0x08] on. */
static void cmd_dump(int argc, char **argv) {
  unsigned start = argc > 1 ? parse_number(argv[1]) : 0;
  unsigned count = argc > 2 ? parse_number(argv[2]) : 64;
  for (unsigned row = 0; row < count; row += 16) {
    printf("%04x:", start + row);
    for (unsigned column = 0; column < 16 && row + column < count; ++column)
      printf(" %02x", memory[(start + row + column) & 0xff]);
    putchar('\n');
  }
}

static void cmd_fill(int argc, char **argv) {
  if (argc < 4) {
    puts("usage: fill start count value");
    return;
  }
  /* The user gives start, count, value while memset takes value before count; start and count are
     masked to 0..255 and memset keeps only the low byte of value. */
  memset(memory + (parse_number(argv[1]) & 0xff), parse_number(argv[3]),
         parse_number(argv[2]) & 0xff);
}

static void cmd_echo(int argc, char **argv) {
  /* Words are joined by one space and the last is followed by a newline; with no words nothing is
     printed. */
  for (int index = 1; index < argc; ++index) printf(index + 1 < argc ? "%s " : "%s\n", argv[index]);
}

static void cmd_sum(int argc, char **argv) {
  long total = 0;
  /* Unlike dump and fill, sum reads decimal, through atol. */
  for (int index = 1; index < argc; ++index) total += atol(argv[index]);
  printf("%ld\n", total);
}

static void cmd_upper(int argc, char **argv) {
  for (int index = 1; index < argc; ++index) {
    /* The words are changed in place inside the line buffer before printing. */
    for (char *letter = argv[index]; *letter; ++letter) *letter = toupper(*letter);
    puts(argv[index]);
  }
}

/* run_line matches names exactly and case-sensitively, first match winning; each handler gets the
   split words with argv[0] as the command name. */
static const struct command commands[] = {
    {"help", cmd_help, "list the commands"},
    {"dump", cmd_dump, "dump start [count]: show memory in hex"},
    {"fill", cmd_fill, "fill start count value: set memory"},
    {"echo", cmd_echo, "echo words...: print the words"},
    {"sum", cmd_sum, "sum numbers...: add decimal numbers"},
    {"upper", cmd_upper, "upper words...: print in capitals"},
};

#define COMMAND_COUNT (sizeof commands / sizeof commands[0])

static void cmd_help(int argc, char **argv) {
  (void)argc;
  (void)argv;
  for (unsigned index = 0; index < COMMAND_COUNT; ++index)
    printf("%-6s %s\n", commands[index].name, commands[index].help);
}

/* strtok writes NULs into line, so the words point into it and last only as long as it does; words
   past most are dropped. */
static int split(char *line, char **words, int most) {
  int count = 0;
  for (char *word = strtok(line, " \t"); word && count < most; word = strtok(0, " \t"))
    words[count++] = word;
  return count;
}

static void run_line(char *line) {
  char *words[8];
  int count = split(line, words, 8);
  /* An empty or all-blank line runs nothing. */
  if (count == 0) return;
  for (unsigned index = 0; index < COMMAND_COUNT; ++index) {
    if (strcmp(words[0], commands[index].name) == 0) {
      commands[index].run(count, words);
      return;
    }
  }
  printf("%s: unknown command\n", words[0]);
}

/* Carriage return ends the line; backspace (8) drops the last character and erases it on screen
   with "\b \b"; other non-printing keys are ignored. At most size - 1 characters are kept so the
   NUL always fits: 63 for main's 64-byte line. */
static void read_line(char *line, int size) {
  int length = 0;
  for (;;) {
    int key = read_key();
    if (key == '\r') break;
    if (key == 8 && length > 0) {
      --length;
      printf("\b \b");
    } else if (isprint(key) && length < size - 1) {
      line[length++] = key;
      putchar(key);
    }
  }
  line[length] = 0;
  putchar('\n');
}

void main(void) {
  char line[64];
  puts("Monitor ready");
  for (;;) {
    printf("> ");
    read_line(line, sizeof line);
    run_line(line);
  }
}
