import type SvgIcon from '@mui/material/SvgIcon';
import AssessmentIcon from '@mui/icons-material/Assessment';
import AutoFixHighIcon from '@mui/icons-material/AutoFixHigh';
import BarChartIcon from '@mui/icons-material/BarChart';
import CleaningServicesIcon from '@mui/icons-material/CleaningServices';
import ColorLensIcon from '@mui/icons-material/ColorLens';
import ContentCopyIcon from '@mui/icons-material/ContentCopy';
import CreateNewFolderIcon from '@mui/icons-material/CreateNewFolder';
import DriveFileRenameOutlineIcon from '@mui/icons-material/DriveFileRenameOutline';
import FolderOffIcon from '@mui/icons-material/FolderOff';
import HistoryIcon from '@mui/icons-material/History';
import HomeIcon from '@mui/icons-material/Home';
import HourglassEmptyIcon from '@mui/icons-material/HourglassEmpty';
import ImageIcon from '@mui/icons-material/Image';
import MoveToInboxIcon from '@mui/icons-material/MoveToInbox';
import ScheduleIcon from '@mui/icons-material/Schedule';
import StorageIcon from '@mui/icons-material/Storage';
import { ROUTE, type RoutePath } from '../routePaths';

export interface NavItem {
  label: string;
  route: RoutePath;
  icon: typeof SvgIcon;
}

export const NAV_MAIN: NavItem[] = [
  { label: 'Home', route: ROUTE.home, icon: HomeIcon },
  { label: 'Templates', route: ROUTE.templates, icon: CreateNewFolderIcon },
];

export const NAV_ANALYZE: NavItem[] = [
  { label: 'Dashboard', route: ROUTE.dashboard, icon: StorageIcon },
  { label: 'Space Visualizer', route: ROUTE.spaceVisualizer, icon: BarChartIcon },
  { label: 'Duplicates', route: ROUTE.duplicates, icon: ContentCopyIcon },
  { label: 'Large & Temp', route: ROUTE.largeTemp, icon: CleaningServicesIcon },
  { label: 'Stale Files', route: ROUTE.stale, icon: HourglassEmptyIcon },
  { label: 'Empty Folders', route: ROUTE.emptyFolders, icon: FolderOffIcon },
  { label: 'Recent Files', route: ROUTE.recent, icon: ScheduleIcon },
];

export const NAV_ORGANIZE: NavItem[] = [
  { label: 'Smart Organizer', route: ROUTE.smartOrganizer, icon: AutoFixHighIcon },
  { label: 'Image Organizer', route: ROUTE.imageOrganizer, icon: ImageIcon },
  { label: 'Batch Rename', route: ROUTE.batchRename, icon: DriveFileRenameOutlineIcon },
  { label: 'Report', route: ROUTE.report, icon: AssessmentIcon },
];

export const NAV_TOOLS: NavItem[] = [
  { label: 'History', route: ROUTE.history, icon: HistoryIcon },
  { label: 'Inbox Mode', route: ROUTE.inbox, icon: MoveToInboxIcon },
  { label: 'Folder Theme', route: ROUTE.folderTheme, icon: ColorLensIcon },
];

/** Routes shown without the drawer. */
export const BARE_ROUTES: ReadonlySet<string> = new Set([ROUTE.scanning, ROUTE.profiles]);

export const SIDEBAR_WIDTH = 240;

export const LOCKED_TOOLTIP = 'Analysis in progress — wait for it to finish';

/**
 * While an analysis runs everything is locked except the Analyze page being
 * shown, so the user can stay on it and watch it finish.
 */
export function isNavLocked(item: NavItem, inAnalyzeGroup: boolean, analyzing: boolean, currentRoute: string): boolean {
  if (!analyzing) return false;
  return !(inAnalyzeGroup && item.route === currentRoute);
}

/** The footer bar's fill in percent, against a fixed 500 GiB scale. */
export function footerFillPercent(totalSize: number): number {
  return Math.min(100, Math.round((totalSize / (500 * 1024 ** 3)) * 100));
}
