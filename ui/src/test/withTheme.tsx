import type { ReactElement } from 'react';
import { render } from '@testing-library/react';
import { ThemeProvider } from '@mui/material/styles';
import { buildTheme } from '../theme/theme';

export function renderThemed(ui: ReactElement) {
  return render(<ThemeProvider theme={buildTheme('light')}>{ui}</ThemeProvider>);
}
