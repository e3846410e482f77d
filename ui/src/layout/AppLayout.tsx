import type { ReactNode } from 'react';
import { useLocation } from 'react-router-dom';
import Box from '@mui/material/Box';
import Divider from '@mui/material/Divider';
import Drawer from '@mui/material/Drawer';
import IconButton from '@mui/material/IconButton';
import List from '@mui/material/List';
import Tooltip from '@mui/material/Tooltip';
import Typography from '@mui/material/Typography';
import { alpha } from '@mui/material/styles';
import DarkModeIcon from '@mui/icons-material/DarkMode';
import LightModeIcon from '@mui/icons-material/LightMode';
import { usePageLeftHint } from '../hooks/usePageLeftHint';
import { scannedPlaceName, useScannedPlace } from '../store/scannedPlace';
import { useAppStore } from '../store/useAppStore';
import NavEntry from './NavEntry';
import NavSection from './NavSection';
import NoScanCard from './NoScanCard';
import RecentScanCard from './RecentScanCard';
import SidebarFooter from './SidebarFooter';
import SkipLink, { MAIN_ID } from './SkipLink';
import {
  BARE_ROUTES,
  NAV_ANALYZE,
  NAV_MAIN,
  NAV_ORGANIZE,
  NAV_TOOLS,
  SIDEBAR_WIDTH,
  isNavLocked,
  type NavItem,
} from './navigation';
import { ROUTE } from '../routePaths';

function Header() {
  const themeMode = useAppStore((s) => s.themeMode);
  const toggleThemeMode = useAppStore((s) => s.toggleThemeMode);
  const dark = themeMode === 'dark';
  return (
    <Box
      data-larkhold-drag-region=""
      sx={{
        height: 52,
        flexShrink: 0,
        px: '16px',
        display: 'flex',
        alignItems: 'center',
        gap: '10px',
        borderBottom: 1,
        borderColor: 'divider',
      }}
    >
      <span className="lh-brand-mark" />
      <Typography sx={{ fontSize: 14, fontWeight: 600, letterSpacing: '-0.018em', color: 'text.primary' }}>
        Larkhold
      </Typography>
      <Tooltip title={dark ? 'Switch to light mode' : 'Switch to dark mode'} placement="bottom">
        <IconButton
          size="small"
          onClick={toggleThemeMode}
          sx={{ ml: 'auto', color: 'text.secondary', '&:hover': { color: 'primary.main' } }}
        >
          {dark ? <LightModeIcon sx={{ fontSize: 18 }} /> : <DarkModeIcon sx={{ fontSize: 18 }} />}
        </IconButton>
      </Tooltip>
    </Box>
  );
}

function ActivityBanner({ analyzing }: { analyzing: boolean }) {
  return (
    <Box
      role="status"
      sx={(t) => ({
        px: '16px',
        py: '8px',
        display: 'flex',
        alignItems: 'center',
        gap: 1,
        bgcolor: alpha(t.palette.primary.main, 0.1),
        borderBottom: `1px solid ${alpha(t.palette.primary.main, 0.22)}`,
      })}
    >
      <Box
        sx={{
          width: 6,
          height: 6,
          borderRadius: '50%',
          bgcolor: 'primary.main',
          animation: 'pulseDot 1.2s ease-in-out infinite',
        }}
      />
      <Typography sx={{ fontSize: 11.5, fontWeight: 600, color: 'primary.text' }}>
        {analyzing ? 'Analyzing…' : 'Finding duplicates…'}
      </Typography>
    </Box>
  );
}

export default function AppLayout({ children }: { children?: ReactNode }) {
  const { pathname } = useLocation();
  usePageLeftHint(pathname);
  const scanResult = useAppStore((s) => s.scanResult);
  const place = useScannedPlace();
  const analyzing = useAppStore((s) => s.analyzing);
  const findingDuplicates = useAppStore((s) => s.findingDuplicates);

  // The page's landmark; the skip link moves the focus onto it.
  const main = (sx: object, className?: string) => (
    <Box
      component="main"
      id={MAIN_ID}
      tabIndex={-1}
      key={pathname}
      className={className}
      sx={{ outline: 'none', ...sx }}
    >
      {children}
    </Box>
  );

  if (BARE_ROUTES.has(pathname)) {
    return (
      <>
        <SkipLink />
        {main({ height: '100vh', bgcolor: 'background.default' })}
      </>
    );
  }

  // Each group is a list named by its caption; every entry is its own list item.
  const group = (items: NavItem[], label: string, inAnalyzeGroup = false) => (
    <List dense disablePadding aria-label={label}>
      {items.map((item) => (
        <NavEntry
          key={item.route}
          item={item}
          selected={item.route === pathname}
          locked={isNavLocked(item, inAnalyzeGroup, analyzing, pathname)}
          spinning={item.route === ROUTE.duplicates && findingDuplicates && pathname !== ROUTE.duplicates}
        />
      ))}
    </List>
  );

  return (
    <Box sx={{ display: 'flex', height: '100vh', overflow: 'hidden' }}>
      <SkipLink />
      <Drawer
        variant="permanent"
        sx={{
          width: SIDEBAR_WIDTH,
          flexShrink: 0,
          '& .MuiDrawer-paper': {
            width: SIDEBAR_WIDTH,
            boxSizing: 'border-box',
            display: 'flex',
            flexDirection: 'column',
            overflow: 'hidden',
          },
        }}
      >
        <Box component="header" sx={{ flexShrink: 0 }}>
          <Header />
          {(analyzing || findingDuplicates) && <ActivityBanner analyzing={analyzing} />}
        </Box>
        <Box component="nav" aria-label="Main navigation" sx={{ flex: 1, overflowY: 'auto', py: '8px' }}>
          {group(NAV_MAIN, 'Main')}
          {scanResult ? (
            <>
              <NavSection caption="Analyze" />
              {group(NAV_ANALYZE, 'Analyze', true)}
              <NavSection caption="Organize" />
              {group(NAV_ORGANIZE, 'Organize')}
            </>
          ) : (
            <NoScanCard />
          )}
          <NavSection caption="Tools" />
          {group(NAV_TOOLS, 'Tools')}
          {place && scanResult && (
            <>
              <Divider sx={{ mx: '16px', my: '8px' }} />
              <NavSection caption="Most Recent" />
              <RecentScanCard
                name={scannedPlaceName(place)}
                fileCount={scanResult.total_files}
                size={scanResult.total_size}
              />
            </>
          )}
        </Box>
        <SidebarFooter scanResult={scanResult} location={place?.label ?? null} />
      </Drawer>
      {main({ flex: 1, minWidth: 0, height: '100vh', overflow: 'auto', bgcolor: 'background.default' }, 'page-enter')}
    </Box>
  );
}
