/* The interpreter that a private binfmt_misc registration names for 32-bit
 * x86 executables: it starts qemu's user mode emulator with the i386 sysroot
 * as the root of the program's loader and libraries. Registered with the
 * flags F and P, the kernel calls it as
 *     wrapper <the executable's path> <the original argv[0]> <arguments...>
 * The sysroot is compiled in (ZWL_SYSROOT): programs that clear their
 * environment lose QEMU_LD_PREFIX, but not this. */
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#ifndef ZWL_SYSROOT
#error "build with -DZWL_SYSROOT=\"<the i386 sysroot>\""
#endif
#ifndef ZWL_QEMU
#define ZWL_QEMU "/usr/bin/qemu-i386-static"
#endif

int main(int argc, char** argv)
{
   if (argc < 3) {
      fprintf(stderr, "binfmt_wrapper: called without an executable and its argv[0]\n");
      return 127;
   }
   /* qemu, -L, the sysroot, -0, argv[0], the executable, the arguments, NULL */
   char** args = calloc((size_t)argc + 5, sizeof *args);
   if (!args) {
      perror("binfmt_wrapper");
      return 127;
   }
   int n = 0;
   args[n++] = ZWL_QEMU;
   args[n++] = "-L";
   args[n++] = ZWL_SYSROOT;
   args[n++] = "-0";
   args[n++] = argv[2];
   args[n++] = argv[1];
   for (int i = 3; i < argc; ++i)
      args[n++] = argv[i];
   args[n] = NULL;
   execv(ZWL_QEMU, args);
   perror("binfmt_wrapper: " ZWL_QEMU);
   return 127;
}
