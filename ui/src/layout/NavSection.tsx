import Typography from '@mui/material/Typography';

export default function NavSection({ caption }: { caption: string }) {
  return (
    <Typography
      component="div"
      aria-hidden
      sx={{
        display: 'block',
        px: '20px',
        pt: '14px',
        pb: '4px',
        color: 'text.secondary',
        fontSize: 10.5,
        letterSpacing: '1px',
        textTransform: 'uppercase',
        fontWeight: 600,
      }}
    >
      {caption}
    </Typography>
  );
}
