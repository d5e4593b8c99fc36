/* Preloaded into the 32-bit Wine processes that qemu-i386 runs.
 *
 * qemu's i386 signal frames carry trap number -1, and Wine's fault handler
 * decides from that number what happened: every access violation then
 * looks like an illegal instruction, and stack guard pages and structured
 * exception handling break. This library wraps the handlers Wine installs
 * for the fault signals and fills in the number the CPU would have given,
 * from the signal and its si_code, before Wine's handler sees the frame.
 *
 * Built with gcc -m32 -nostdlib: no i386 headers are needed, so the few
 * layouts used here are written out (glibc, i386). */

typedef unsigned int u32;

enum { SIG_ILL = 4, SIG_TRAP = 5, SIG_BUS = 7, SIG_FPE = 8, SIG_SEGV = 11 };
enum { SA_SIGINFO_FLAG = 4 };
enum { REG_TRAPNO_INDEX = 12 };      /* uc_mcontext.gregs[REG_TRAPNO] */
enum { UC_GREGS_OFFSET = 20 };       /* uc_flags, uc_link, uc_stack (12) */
enum { SI_KERNEL_CODE = 0x80 };

typedef void (*handler_fn)(int, void *, void *);

struct k_sigaction_glibc {           /* struct sigaction on glibc i386 */
    handler_fn handler;
    u32 mask[32];
    int flags;
    void (*restorer)(void);
};

extern void *dlsym(void *handle, const char *name);
#define RTLD_NEXT ((void *)-1l)

static handler_fn wine_handlers[32];

static int trap_number(int sig, int code)
{
    switch (sig) {
    case SIG_SEGV: return (code == 1 || code == 2) ? 14 : 13; /* SEGV_MAPERR/ACCERR: page fault */
    case SIG_ILL: return 6;                                   /* invalid opcode */
    case SIG_FPE:
        if (code == 1) return 0;                              /* FPE_INTDIV: divide error */
        if (code == 2) return 4;                              /* FPE_INTOVF: overflow */
        return 16;                                            /* x87 error */
    case SIG_TRAP: return code == SI_KERNEL_CODE ? 3 : 1;     /* int3 : single step */
    case SIG_BUS: return 17;                                  /* alignment check */
    }
    return -1;
}

static void mend_and_forward(int sig, void *info, void *context)
{
    int code = ((int *)info)[2];                              /* si_signo, si_errno, si_code */
    int *gregs = (int *)((char *)context + UC_GREGS_OFFSET);
    if (gregs[REG_TRAPNO_INDEX] == -1)
        gregs[REG_TRAPNO_INDEX] = trap_number(sig, code);
    wine_handlers[sig](sig, info, context);
}

static int is_fault_signal(int sig)
{
    return sig == SIG_SEGV || sig == SIG_ILL || sig == SIG_FPE || sig == SIG_TRAP || sig == SIG_BUS;
}

int sigaction(int sig, const struct k_sigaction_glibc *act, struct k_sigaction_glibc *old)
{
    static int (*real)(int, const struct k_sigaction_glibc *, struct k_sigaction_glibc *);
    if (!real)
        real = (int (*)(int, const struct k_sigaction_glibc *, struct k_sigaction_glibc *))
            dlsym(RTLD_NEXT, "sigaction");
    handler_fn previous = (sig > 0 && sig < 32) ? wine_handlers[sig] : 0;
    struct k_sigaction_glibc wrapped;
    if (act && is_fault_signal(sig) && (act->flags & SA_SIGINFO_FLAG)
        && (unsigned long)act->handler > 1ul) {
        wrapped = *act;
        wine_handlers[sig] = act->handler;
        wrapped.handler = mend_and_forward;
        act = &wrapped;
    } else if (act && sig > 0 && sig < 32) {
        wine_handlers[sig] = 0;
    }
    int result = real(sig, act, old);
    if (old && old->handler == mend_and_forward)
        old->handler = previous;
    return result;
}
