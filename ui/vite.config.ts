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
    // Whole pages render in jsdom and page tests load their pages' code in a
    // hook; under three times the cores' load a long journey takes minutes.
    // These limits only catch a test that hangs.
    testTimeout: 300_000,
    hookTimeout: 120_000,
  },
});
