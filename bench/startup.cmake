brevora_bench(startup app demo)
