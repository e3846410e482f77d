export default function App() {
  return <div>Larkhold</div>;
}
