import type { FolderTemplate, TemplateFolderNode } from '../types/templates';

const PDF_EXTS = ['pdf'];
const WORD_EXTS = ['docx', 'doc', 'rtf', 'odt'];
const SHEET_EXTS = ['xlsx', 'xls', 'ods', 'csv'];
const SLIDE_EXTS = ['pptx', 'ppt', 'odp', 'key'];
const TEXT_EXTS = ['txt', 'md', 'log'];
const EBOOK_EXTS = ['epub', 'mobi', 'azw', 'azw3'];
const IMAGE_EXTS = ['jpg', 'jpeg', 'png', 'gif', 'webp', 'bmp', 'tiff', 'tif', 'heic'];
const VIDEO_EXTS = ['mp4', 'mov', 'avi', 'mkv', 'wmv', 'flv', 'webm', 'm4v'];
const AUDIO_EXTS = ['mp3', 'wav', 'flac', 'aac', 'ogg', 'm4a', 'wma'];
const ARCHIVE_EXTS = ['zip', 'rar', '7z', 'tar', 'gz'];

function folder(
  id: string,
  name: string,
  emoji: string,
  color: string,
  subfolders: TemplateFolderNode[] = [],
  extensions: string[] = [],
): TemplateFolderNode {
  // Own copy of the extension list, so no two nodes share one array.
  return { id, name, emoji, color, subfolders, extensions: [...extensions] };
}

/** The six built-in templates. Pages copy from it and never modify it. */
export const DEFAULT_TEMPLATES: readonly FolderTemplate[] = [
  {
    id: 'documents',
    name: 'Documents',
    emoji: '📚',
    color: '#5c6bc0',
    is_builtin: true,
    folders: [
      folder('docs-pdfs', 'PDFs', '📕', '#ef5350', [], PDF_EXTS),
      folder('docs-word', 'Word', '📝', '#1e88e5', [], WORD_EXTS),
      folder('docs-excel', 'Spreadsheets', '📊', '#43a047', [], SHEET_EXTS),
      folder('docs-ppt', 'Presentations', '📈', '#fb8c00', [], SLIDE_EXTS),
      folder('docs-text', 'Text & Notes', '📃', '#78909c', [], TEXT_EXTS),
      folder('docs-ebooks', 'eBooks', '📖', '#8e24aa', [], EBOOK_EXTS),
      folder('docs-archives', 'Archives', '🗜️', '#795548', [], ARCHIVE_EXTS),
    ],
  },
  {
    id: 'personal',
    name: 'Personal',
    emoji: '🏠',
    color: '#42a5f5',
    is_builtin: true,
    folders: [
      folder(
        'personal-pictures',
        'Pictures',
        '📸',
        '#ab47bc',
        [
          folder('personal-pictures-camera', 'Camera Roll', '📷', '#ab47bc', [], IMAGE_EXTS),
          folder('personal-pictures-screenshots', 'Screenshots', '🖼️', '#7e57c2'),
          folder('personal-pictures-wallpapers', 'Wallpapers', '🌄', '#5c6bc0'),
        ],
        IMAGE_EXTS,
      ),
      folder(
        'personal-videos',
        'Videos',
        '🎬',
        '#26c6da',
        [
          folder('personal-videos-movies', 'Movies', '🎥', '#00acc1'),
          folder('personal-videos-shorts', 'Shorts & Clips', '📱', '#0097a7'),
        ],
        VIDEO_EXTS,
      ),
      folder(
        'personal-music',
        'Music',
        '🎵',
        '#66bb6a',
        [
          folder('personal-music-playlists', 'Playlists', '🎶', '#43a047'),
          folder('personal-music-downloaded', 'Downloaded', '⬇️', '#388e3c'),
        ],
        AUDIO_EXTS,
      ),
      folder(
        'personal-docs',
        'Documents',
        '📄',
        '#ef5350',
        [
          folder('personal-docs-finance', 'Finance', '💰', '#e53935'),
          folder('personal-docs-health', 'Health', '🏥', '#d32f2f'),
          folder('personal-docs-insurance', 'Insurance', '🛡️', '#c62828'),
          folder('personal-docs-ids', 'IDs & Certificates', '🪪', '#b71c1c'),
        ],
        [...PDF_EXTS, ...WORD_EXTS],
      ),
      folder('personal-travel', 'Travel', '✈️', '#ffa726', [
        folder('personal-travel-tickets', 'Tickets & Bookings', '🎫', '#fb8c00'),
        folder('personal-travel-photos', 'Travel Photos', '📸', '#f57c00'),
      ]),
      folder('personal-downloads', 'Downloads', '📥', '#78909c', [], ARCHIVE_EXTS),
    ],
  },
  {
    id: 'work',
    name: 'Work',
    emoji: '💼',
    color: '#ef5350',
    is_builtin: true,
    folders: [
      folder('work-projects', 'Projects', '📂', '#ffa726', [
        folder('work-projects-active', 'Active', '🟢', '#fb8c00'),
        folder('work-projects-completed', 'Completed', '✅', '#f57c00'),
        folder('work-projects-archive', 'Archive', '📦', '#ef6c00'),
      ]),
      folder('work-tasks', 'Tasks', '✅', '#66bb6a', [
        folder('work-tasks-todo', 'To-Do', '📝', '#43a047'),
        folder('work-tasks-inprogress', 'In Progress', '🔄', '#388e3c'),
        folder('work-tasks-done', 'Done', '✔️', '#2e7d32'),
      ]),
      folder(
        'work-reports',
        'Reports',
        '📊',
        '#42a5f5',
        [
          folder('work-reports-monthly', 'Monthly', '📅', '#1e88e5'),
          folder('work-reports-annual', 'Annual', '📆', '#1565c0'),
        ],
        [...SHEET_EXTS, ...PDF_EXTS],
      ),
      folder('work-clients', 'Clients', '🤝', '#ab47bc'),
      folder('work-contracts', 'Contracts', '📋', '#26c6da', [], [...PDF_EXTS, ...WORD_EXTS]),
      folder('work-meetings', 'Meetings', '📅', '#78909c', [
        folder('work-meetings-notes', 'Notes', '📝', '#546e7a', [], TEXT_EXTS),
        folder('work-meetings-recordings', 'Recordings', '🎙️', '#455a64', [], AUDIO_EXTS),
      ]),
      folder('work-invoices', 'Invoices', '🧾', '#ffa726', [], [...PDF_EXTS, ...SHEET_EXTS]),
      folder('work-presentations', 'Presentations', '📈', '#5c6bc0', [], SLIDE_EXTS),
    ],
  },
  {
    id: 'family',
    name: 'Family',
    emoji: '👨‍👩‍👧',
    color: '#ffa726',
    is_builtin: true,
    folders: [
      folder(
        'family-photos',
        'Photos',
        '📸',
        '#ab47bc',
        [
          folder('family-photos-2023', '2023', '📅', '#9c27b0'),
          folder('family-photos-2024', '2024', '📅', '#8e24aa'),
          folder('family-photos-2025', '2025', '📅', '#7b1fa2'),
        ],
        IMAGE_EXTS,
      ),
      folder('family-videos', 'Videos', '🎬', '#26c6da', [], VIDEO_EXTS),
      folder('family-kids', 'Kids', '👶', '#66bb6a', [
        folder('family-kids-school', 'School', '🏫', '#43a047'),
        folder('family-kids-activities', 'Activities', '⚽', '#388e3c'),
        folder('family-kids-artwork', 'Artwork', '🎨', '#2e7d32'),
      ]),
      folder(
        'family-docs',
        'Important Docs',
        '📑',
        '#ef5350',
        [
          folder('family-docs-passports', 'Passports & IDs', '🪪', '#e53935'),
          folder('family-docs-medical', 'Medical', '🏥', '#d32f2f'),
          folder('family-docs-property', 'Property', '🏠', '#c62828'),
        ],
        [...PDF_EXTS, ...WORD_EXTS],
      ),
      folder('family-memories', 'Memories', '💝', '#42a5f5'),
    ],
  },
  {
    id: 'student',
    name: 'Student',
    emoji: '🎓',
    color: '#66bb6a',
    is_builtin: true,
    folders: [
      folder(
        'student-notes',
        'Notes',
        '📝',
        '#42a5f5',
        [
          folder('student-notes-lectures', 'Lectures', '📖', '#1e88e5', [], TEXT_EXTS),
          folder('student-notes-handwritten', 'Handwritten', '✍️', '#1565c0'),
        ],
        TEXT_EXTS,
      ),
      folder(
        'student-assignments',
        'Assignments',
        '📋',
        '#ef5350',
        [
          folder('student-assignments-pending', 'Pending', '⏳', '#e53935'),
          folder('student-assignments-submitted', 'Submitted', '✅', '#c62828'),
        ],
        [...PDF_EXTS, ...WORD_EXTS],
      ),
      folder('student-research', 'Research', '🔬', '#ab47bc', [], [...PDF_EXTS, ...WORD_EXTS]),
      folder('student-books', 'Books & PDFs', '📚', '#ffa726', [], [...PDF_EXTS, ...EBOOK_EXTS]),
      folder('student-projects', 'Projects', '💻', '#26c6da'),
      folder('student-timetable', 'Timetable', '📅', '#78909c'),
      folder('student-certificates', 'Certificates', '🏆', '#ffca28', [], PDF_EXTS),
    ],
  },
  {
    id: 'creative',
    name: 'Creative',
    emoji: '🎨',
    color: '#ab47bc',
    is_builtin: true,
    folders: [
      folder('creative-designs', 'Designs', '🖼️', '#42a5f5', [
        folder('creative-designs-ui', 'UI / Web', '💻', '#1e88e5'),
        folder('creative-designs-logos', 'Logos', '✨', '#1565c0'),
        folder('creative-designs-prints', 'Print', '🖨️', '#0d47a1'),
      ]),
      folder('creative-footage', 'Footage', '🎞️', '#ef5350', [
        folder('creative-footage-raw', 'Raw', '📹', '#e53935', [], VIDEO_EXTS),
        folder('creative-footage-edited', 'Edited', '🎬', '#c62828'),
        folder('creative-footage-exports', 'Exports', '📤', '#b71c1c'),
      ]),
      folder('creative-music', 'Music Projects', '🎵', '#66bb6a', [
        folder('creative-music-stems', 'Stems & Tracks', '🎸', '#43a047', [], AUDIO_EXTS),
        folder('creative-music-masters', 'Masters', '💿', '#2e7d32'),
      ]),
      folder('creative-drafts', 'Drafts', '✏️', '#ffa726'),
      folder('creative-assets', 'Assets', '🗂️', '#78909c', [
        folder('creative-assets-fonts', 'Fonts', '🔤', '#546e7a', [], ['ttf', 'otf', 'woff', 'woff2']),
        folder('creative-assets-icons', 'Icons', '⭐', '#455a64', [], ['svg', 'ico']),
        folder('creative-assets-textures', 'Textures', '🔲', '#37474f', [], IMAGE_EXTS),
      ]),
      folder('creative-clients', 'Client Work', '🤝', '#26c6da'),
    ],
  },
];
