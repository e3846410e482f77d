import { useEffect } from 'react';
import { HashRouter } from 'react-router-dom';
import CssBaseline from '@mui/material/CssBaseline';
import { ThemeProvider } from '@mui/material/styles';
import KeyboardShortcuts from './components/KeyboardShortcuts';
import UndoToast from './components/UndoToast';
import AppLayout from './layout/AppLayout';
import AppRoutes from './routes';
import { useAppStore } from './store/useAppStore';
import { surfaceColors } from './theme/palette';
import { themeFor } from './theme/theme';

export default function App() {
  const themeMode = useAppStore((s) => s.themeMode);

  useEffect(() => {
    const root = document.documentElement.style;
    root.setProperty('--lh-brand-dot', surfaceColors(themeMode).sidebar);
    root.setProperty('color-scheme', themeMode);
  }, [themeMode]);

  return (
    <ThemeProvider theme={themeFor(themeMode)}>
      <CssBaseline />
      <HashRouter>
        <AppLayout>
          <AppRoutes />
        </AppLayout>
      </HashRouter>
      <UndoToast />
      <KeyboardShortcuts />
    </ThemeProvider>
  );
}
