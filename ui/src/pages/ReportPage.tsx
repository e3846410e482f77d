import PagePlaceholder from './PagePlaceholder';

export default function ReportPage() {
  return <PagePlaceholder title="Report" />;
}
