import Button from '@mui/material/Button';
import CircularProgress from '@mui/material/CircularProgress';
import FileDownloadIcon from '@mui/icons-material/FileDownload';
import type { FileEntry } from '../../types/native';
import { useCsvExport } from './useCsvExport';

/** The export button; it alone redraws while the report is built, not the charts. */
export default function ExportCsvButton({ files }: { files: readonly FileEntry[] }) {
  const { exportCsv, progress } = useCsvExport(files);
  const exporting = progress !== null;
  return (
    <Button
      variant="outlined"
      onClick={exportCsv}
      disabled={exporting}
      startIcon={exporting ? <CircularProgress size={14} /> : <FileDownloadIcon />}
      sx={{ flexShrink: 0 }}
    >
      {exporting ? `Exporting… ${progress}%` : 'Export CSV'}
    </Button>
  );
}
