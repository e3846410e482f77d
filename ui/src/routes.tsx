import { lazy, Suspense, type ComponentType, type LazyExoticComponent } from 'react';
import { Route, Routes } from 'react-router-dom';
import { ROUTE, type RoutePath } from './routePaths';

// Each page is its own chunk, loaded when first shown.
const page = (load: () => Promise<{ default: ComponentType }>) => lazy(load);

const ProfilesPage = page(() => import('./pages/ProfilesPage'));
const HomePage = page(() => import('./pages/HomePage'));
const ScanningPage = page(() => import('./pages/ScanningPage'));
const DashboardPage = page(() => import('./pages/DashboardPage'));
const TemplatesPage = page(() => import('./pages/TemplatesPage'));
const HistoryPage = page(() => import('./pages/HistoryPage'));
const DuplicatesPage = page(() => import('./pages/DuplicatesPage'));
const ImageOrganizerPage = page(() => import('./pages/ImageOrganizerPage'));
const LargeTempPage = page(() => import('./pages/LargeTempPage'));
const EmptyFoldersPage = page(() => import('./pages/EmptyFoldersPage'));
const SmartOrganizerPage = page(() => import('./pages/SmartOrganizerPage'));
const RecentFilesPage = page(() => import('./pages/RecentFilesPage'));
const BatchRenamePage = page(() => import('./pages/BatchRenamePage'));
const ReportPage = page(() => import('./pages/ReportPage'));
const SpaceVisualizerPage = page(() => import('./pages/SpaceVisualizerPage'));
const StaleFilesPage = page(() => import('./pages/StaleFilesPage'));
const InboxModePage = page(() => import('./pages/InboxModePage'));
const FolderThemePage = page(() => import('./pages/FolderThemePage'));

// Every route has its page: a path added to ROUTE without one fails the type check.
const PAGES: Record<RoutePath, LazyExoticComponent<ComponentType>> = {
  [ROUTE.profiles]: ProfilesPage,
  [ROUTE.home]: HomePage,
  [ROUTE.scanning]: ScanningPage,
  [ROUTE.dashboard]: DashboardPage,
  [ROUTE.templates]: TemplatesPage,
  [ROUTE.history]: HistoryPage,
  [ROUTE.duplicates]: DuplicatesPage,
  [ROUTE.imageOrganizer]: ImageOrganizerPage,
  [ROUTE.largeTemp]: LargeTempPage,
  [ROUTE.emptyFolders]: EmptyFoldersPage,
  [ROUTE.smartMove]: SmartOrganizerPage,
  [ROUTE.recent]: RecentFilesPage,
  [ROUTE.batchRename]: BatchRenamePage,
  [ROUTE.report]: ReportPage,
  [ROUTE.spaceVisualizer]: SpaceVisualizerPage,
  [ROUTE.stale]: StaleFilesPage,
  [ROUTE.inbox]: InboxModePage,
  [ROUTE.smartOrganizer]: SmartOrganizerPage,
  [ROUTE.folderTheme]: FolderThemePage,
};

export const ROUTES = Object.entries(PAGES) as [RoutePath, LazyExoticComponent<ComponentType>][];

export default function AppRoutes() {
  return (
    <Suspense fallback={null}>
      <Routes>
        {ROUTES.map(([path, Page]) => (
          <Route key={path} path={path} element={<Page />} />
        ))}
        {/* Unknown routes keep the frame with an empty page area. */}
        <Route path="*" element={null} />
      </Routes>
    </Suspense>
  );
}
