/* The interpreter that a private binfmt_misc registration names for 32-bit
 * x86 executables: it starts qemu's user mode emulator with the i386 sysroot
 * as the root of the program's loader and libraries. Registered with the
 * flags F and P, the kernel calls it as
 *     <the registered path> <the executable's path> <the original argv[0]> <arguments...>
 * The sysroot is the folder that holds this wrapper, taken from the path it
 * was registered under (argv[0]): scripts/i386-sysroot registers it where
 * every user can reach it, so a program started as another user finds its
 * libraries as well, wherever the sysroot itself lies; and programs that
 * clear their environment (losing QEMU_LD_PREFIX) do not lose it. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#ifndef ZWL_QEMU
#define ZWL_QEMU "/usr/bin/qemu-i386-static"
#endif

int main(int argc, char** argv)
{
   if (argc < 3) {
      fprintf(stderr, "binfmt_wrapper: called without an executable and its argv[0]\n");
      return 127;
   }
   char* sysroot = strdup(argv[0]);
   char* slash = sysroot ? strrchr(sysroot, '/') : NULL;
   if (!slash || slash == sysroot || sysroot[0] != '/') {
      fprintf(stderr, "binfmt_wrapper: not called by an absolute path in the sysroot: %s\n",
              argv[0]);
      return 127;
   }
   *slash = '\0';
   /* qemu, -L, the sysroot, -0, argv[0], the executable, the arguments, NULL */
   char** args = calloc((size_t)argc + 5, sizeof *args);
   if (!args) {
      perror("binfmt_wrapper");
      return 127;
   }
   int n = 0;
   args[n++] = ZWL_QEMU;
   args[n++] = "-L";
   args[n++] = sysroot;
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
