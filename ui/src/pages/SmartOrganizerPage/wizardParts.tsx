import Box from '@mui/material/Box';
import Typography from '@mui/material/Typography';

export function StepHeading({ title, line }: { title: string; line: string }) {
  return (
    <Box sx={{ mb: 2 }}>
      <Typography sx={{ fontWeight: 700, fontSize: 15 }}>{title}</Typography>
      <Typography sx={{ fontSize: 13, color: 'text.secondary' }}>{line}</Typography>
    </Box>
  );
}

/** A folder path in a monospace box, or a placeholder in the disabled colour. */
export function PathBox({ path, empty }: { path: string; empty: string }) {
  return (
    <Box
      sx={{
        flex: 1,
        minWidth: 0,
        px: 1.5,
        py: 1,
        borderRadius: '8px',
        border: '1px solid',
        borderColor: 'divider',
        fontFamily: 'monospace',
        fontSize: 12.5,
        color: path ? 'text.primary' : 'text.secondary',
        overflow: 'hidden',
        textOverflow: 'ellipsis',
        whiteSpace: 'nowrap',
      }}
      title={path || undefined}
    >
      {path || empty}
    </Box>
  );
}
