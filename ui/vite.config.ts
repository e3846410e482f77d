/// <reference types="vitest/config" />
import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';
import fluentIcons from './tools/fluentIconsPlugin.ts';

export default defineConfig({
  plugins: [react(), fluentIcons()],
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    // The page runs in one known WebKitGTK, so no legacy output is needed.
    target: 'es2022',
    reportCompressedSize: false,
  },
  test: {
    environment: 'jsdom',
    setupFiles: ['src/test/setup.ts'],
    css: false,
    // Whole pages render in jsdom, and loading a page's code is timed in a
    // hook; a busy or 2-core machine needs headroom.
    testTimeout: 60_000,
    hookTimeout: 30_000,
  },
});
