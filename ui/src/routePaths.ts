// Every route of the app, written once: the router, the drawer and each
// navigation take their paths from here.
export const ROUTE = {
  home: '/',
  profiles: '/profiles',
  scanning: '/scanning',
  dashboard: '/dashboard',
  templates: '/templates',
  history: '/history',
  duplicates: '/duplicates',
  imageOrganizer: '/organizer',
  largeTemp: '/large-files',
  emptyFolders: '/cleanup',
  smartOrganizer: '/smart-organizer',
  // The same page again, reached by address only (not in the drawer).
  smartMove: '/smart-move',
  recent: '/recent',
  batchRename: '/rename',
  report: '/report',
  spaceVisualizer: '/space',
  stale: '/stale',
  inbox: '/inbox',
  folderTheme: '/folder-theme',
} as const;

export type RoutePath = (typeof ROUTE)[keyof typeof ROUTE];
