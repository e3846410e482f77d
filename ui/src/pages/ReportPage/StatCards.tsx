import Box from '@mui/material/Box';
import Card from '@mui/material/Card';
import Typography from '@mui/material/Typography';

export interface Stat {
  label: string;
  value: string;
}

export default function StatCards({ stats }: { stats: Stat[] }) {
  return (
    <Box sx={{ display: 'flex', flexWrap: 'wrap', gap: 2 }}>
      {stats.map((stat) => (
        <Card key={stat.label} sx={{ flex: '1 1 160px', minWidth: 160, p: 2 }}>
          <Typography sx={{ fontSize: 20, fontWeight: 700, letterSpacing: '-0.02em', lineHeight: 1.3 }}>
            {stat.value}
          </Typography>
          <Typography sx={{ fontSize: 12, color: 'text.secondary', mt: 0.5 }}>{stat.label}</Typography>
        </Card>
      ))}
    </Box>
  );
}
