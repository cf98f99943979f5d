/* A small stack machine and a tokenizer, each one big switch statement. */
#include <stdio.h>
#include <string.h>

/* out_port is the I/O port at 0x10 that takes each output character. */
__sfr __at 0x10 out_port;

int putchar(int c) {
  out_port = c;
  return c;
}

/* The enumerators' values 0 to 29 are the opcode bytes, so reordering them changes the meaning of
   every program such as countdown. */
enum op {
  OP_PUSH, OP_POP, OP_ADD, OP_SUB, OP_MUL, OP_DIV, OP_MOD, OP_AND, OP_OR, OP_XOR,
  OP_NOT, OP_NEG, OP_DUP, OP_SWAP, OP_OVER, OP_JMP, OP_JZ, OP_JNZ, OP_CALL, OP_RET,
  OP_LOAD, OP_STORE, OP_PRINT, OP_EMIT, OP_EQ, OP_LT, OP_GT, OP_SHL, OP_SHR, OP_HALT
};

/* Static and not cleared between runs; run starts its own indices at 0 each time. */
static int stack[32];
static int variables[16];
static unsigned char returns[16];

/* Runs from offset 0 until OP_HALT or an unknown opcode; pc, sp and rp are bytes, so code spans
   offsets 0 to 255 and jump operands are absolute offsets. */
static int run(const unsigned char *code) {
  unsigned char pc = 0, sp = 0, rp = 0;
  for (;;) {
    unsigned char op = code[pc++];
    int a, b;
    switch (op) {
      /* The operand byte is sign-extended, so pushed constants lie in -128..127: byte 0xff pushes
         -1. */
      case OP_PUSH: stack[sp++] = (signed char)code[pc++]; break;
      case OP_POP: --sp; break;
      /* Binary operations pop the top as b and fold it into the item below, which is the left
         operand: PUSH 7, PUSH 2, SUB leaves 5. */
      case OP_ADD: b = stack[--sp]; stack[sp - 1] += b; break;
      case OP_SUB: b = stack[--sp]; stack[sp - 1] -= b; break;
      case OP_MUL: b = stack[--sp]; stack[sp - 1] *= b; break;
      /* Division or remainder by zero yields 0 rather than trapping. */
      case OP_DIV: b = stack[--sp]; stack[sp - 1] = b ? stack[sp - 1] / b : 0; break;
      case OP_MOD: b = stack[--sp]; stack[sp - 1] = b ? stack[sp - 1] % b : 0; break;
      case OP_AND: b = stack[--sp]; stack[sp - 1] &= b; break;
      case OP_OR: b = stack[--sp]; stack[sp - 1] |= b; break;
      case OP_XOR: b = stack[--sp]; stack[sp - 1] ^= b; break;
      case OP_NOT: stack[sp - 1] = !stack[sp - 1]; break;
      case OP_NEG: stack[sp - 1] = -stack[sp - 1]; break;
      case OP_DUP: stack[sp] = stack[sp - 1]; ++sp; break;
      case OP_SWAP: a = stack[sp - 1]; stack[sp - 1] = stack[sp - 2]; stack[sp - 2] = a; break;
      case OP_OVER: stack[sp] = stack[sp - 2]; ++sp; break;
      case OP_JMP: pc = code[pc]; break;
      /* Conditional jumps pop their condition; when not taken, pc + 1 steps over the target byte. */
      case OP_JZ: pc = stack[--sp] ? pc + 1 : code[pc]; break;
      case OP_JNZ: pc = stack[--sp] ? code[pc] : pc + 1; break;
      /* pc + 1 is the offset after the target byte, where OP_RET resumes. */
      case OP_CALL: returns[rp++] = pc + 1; pc = code[pc]; break;
      case OP_RET: pc = returns[--rp]; break;
      /* The operand is masked to 0..15, so byte 17 names variable 1. */
      case OP_LOAD: stack[sp++] = variables[code[pc++] & 15]; break;
      case OP_STORE: variables[code[pc++] & 15] = stack[--sp]; break;
      case OP_PRINT: printf("%d\n", stack[--sp]); break;
      case OP_EMIT: putchar(stack[--sp]); break;
      case OP_EQ: b = stack[--sp]; stack[sp - 1] = stack[sp - 1] == b; break;
      case OP_LT: b = stack[--sp]; stack[sp - 1] = stack[sp - 1] < b; break;
      case OP_GT: b = stack[--sp]; stack[sp - 1] = stack[sp - 1] > b; break;
      case OP_SHL: b = stack[--sp]; stack[sp - 1] <<= b; break;
      case OP_SHR: b = stack[--sp]; stack[sp - 1] >>= b; break;
      /* Returns the top of the stack, or 0 when it is empty. */
      case OP_HALT: return sp ? stack[sp - 1] : 0;
      /* pc - 1 is where the bad opcode was read, since pc had already moved past it. */
      default: printf("bad opcode %u at %u\n", op, pc - 1); return -1;
    }
  }
}

/* The order must match token_names, which main indexes by token. */
enum token { T_END, T_NUMBER, T_NAME, T_PLUS, T_MINUS, T_STAR, T_SLASH, T_OPEN, T_CLOSE, T_EQUALS,
             T_LESS, T_MORE, T_COMMA, T_SEMI, T_BAD };

/* cursor must point into a NUL-terminated text; next_token advances it and leaves the last
   number's or name's value in token_value. */
static const char *cursor;
static int token_value;

static enum token next_token(void) {
  char c;
  while (*cursor == ' ' || *cursor == '\t') ++cursor;
  c = *cursor++;
  switch (c) {
    /* Stepping back onto the NUL makes further calls keep returning T_END. */
    case 0: --cursor; return T_END;
    case '+': return T_PLUS;
    case '-': return T_MINUS;
    case '*': return T_STAR;
    case '/': return T_SLASH;
    case '(': return T_OPEN;
    case ')': return T_CLOSE;
    case '=': return T_EQUALS;
    case '<': return T_LESS;
    case '>': return T_MORE;
    case ',': return T_COMMA;
    case ';': return T_SEMI;
    case '0': case '1': case '2': case '3': case '4':
    case '5': case '6': case '7': case '8': case '9':
      token_value = c - '0';
      while (*cursor >= '0' && *cursor <= '9') token_value = token_value * 10 + *cursor++ - '0';
      return T_NUMBER;
    default:
      if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
        /* Only the low four bits of the first letter count and later letters are skipped: "alpha"
           and "a" both give 1, "x" gives 8. A digit ends a name. */
        token_value = c & 15;
        while ((*cursor >= 'a' && *cursor <= 'z') || (*cursor >= 'A' && *cursor <= 'Z')) ++cursor;
        return T_NAME;
      }
      return T_BAD;
  }
}

static const char *const token_names[] = {"end", "number", "name", "+", "-", "*", "/",
                                          "(", ")", "=", "<", ">", ",", ";", "bad"};

/* Offset 0 stores 10 in variable 1; 4 loads it and jumps to 20 on zero; 8 prints it; 11 decrements
   it; 18 jumps back to 4. It prints 10 down to 1, then pushes 42 and halts, so run returns 42. */
static const unsigned char countdown[] = {
    OP_PUSH, 10, OP_STORE, 1,
    OP_LOAD, 1, OP_JZ, 20, OP_LOAD, 1, OP_PRINT, OP_LOAD, 1, OP_PUSH, 1, OP_SUB, OP_STORE, 1,
    OP_JMP, 4,
    OP_PUSH, 42, OP_HALT};

void main(void) {
  enum token token;
  /* The trailing '?' comes out as T_BAD before T_END. */
  cursor = "count = (alpha + 12) * beta; x < 7, y > 300 / 4 ?";
  while ((token = next_token()) != T_END) {
    /* Names print only "token name", not their token_value. */
    if (token == T_NUMBER) printf("number %d\n", token_value);
    else printf("token %s\n", token_names[token]);
  }
  printf("result %d\n", run(countdown));
}
