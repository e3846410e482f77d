import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import App from './App';
// The interface face, bundled: no Linux desktop ships the faces the stack
// names first. Latin only; other scripts fall back per glyph.
import '@fontsource/inter/latin-400.css';
import '@fontsource/inter/latin-500.css';
import '@fontsource/inter/latin-600.css';
import '@fontsource/inter/latin-700.css';
import './index.css';

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <App />
  </StrictMode>,
);
