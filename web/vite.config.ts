import { defineConfig } from 'vitest/config'
import vue from '@vitejs/plugin-vue'

// Built files are embedded into the executable; "/" is the only base it serves them from.
export default defineConfig({
  plugins: [vue()],
  base: '/',
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    assetsInlineLimit: 0,
    sourcemap: false,
  },
  server: {
    proxy: { '/api': 'http://127.0.0.1:17890', '/uploads': 'http://127.0.0.1:17890' },
  },
  test: {
    include: ['src/**/*.test.ts'],
    environment: 'node',
  },
})
