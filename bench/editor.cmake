brevora_bench(editor writer ui platform)
