import Typography from '@mui/material/Typography';

/** The small upper-case caption over each of the page's cards. */
export default function CardCaption({ children, mb = 1.5 }: { children: string; mb?: number }) {
  return (
    <Typography
      sx={{
        fontSize: 11,
        fontWeight: 700,
        letterSpacing: 1,
        textTransform: 'uppercase',
        color: 'text.secondary',
        mb,
      }}
    >
      {children}
    </Typography>
  );
}
